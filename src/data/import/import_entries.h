// The .Call entries of import and export: one-call and block-wise imports,
// exports block by block, closing, the handle's information and the two
// file-throughput timings.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/import_entries.h is private to src/data/import/: include data/import/import.h"
#endif

#include <S.h>

struct st_field;

// The levels of a variable's level set as a character vector (none: of
// length 0).
s_object *STQV_CreateLevelsSVec(const st_field *set);

extern "C" {
// The 31 arguments of the S call (file, type, rows per block, ...).
S_EXPORT s_object *OpenOrImportData(s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5,
                                    s_object *a6, s_object *a7, s_object *a8, s_object *a9, s_object *a10,
                                    s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
                                    s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20,
                                    s_object *a21, s_object *a22, s_object *a23, s_object *a24, s_object *a25,
                                    s_object *a26, s_object *a27, s_object *a28, s_object *a29, s_object *a30,
                                    s_object *a31);
// The same, then decimal point, thousands separator and time zone.
S_EXPORT s_object *OpenOrImportData31(s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5,
                                      s_object *a6, s_object *a7, s_object *a8, s_object *a9, s_object *a10,
                                      s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
                                      s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20,
                                      s_object *a21, s_object *a22, s_object *a23, s_object *a24, s_object *a25,
                                      s_object *a26, s_object *a27, s_object *a28, s_object *a29, s_object *a30,
                                      s_object *a31, s_object *a32, s_object *a33, s_object *a34);
S_EXPORT s_object *ReadNextDataRows(s_object *handle);
S_EXPORT s_object *CloseData(s_object *handle, s_object *all);
// Export arguments 1 to 21, then 24 (append): as OpenDataForWrite31 with
// the decimal point "." and no thousands separator.
S_EXPORT s_object *OpenDataForWrite(s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5,
                                    s_object *a6, s_object *a7, s_object *a8, s_object *a9, s_object *a10,
                                    s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
                                    s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20,
                                    s_object *a21, s_object *a24);
// The 24 export arguments (file, type, column range, row range, delimiter, ...).
S_EXPORT s_object *OpenDataForWrite31(s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5,
                                      s_object *a6, s_object *a7, s_object *a8, s_object *a9, s_object *a10,
                                      s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
                                      s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20,
                                      s_object *a21, s_object *a22, s_object *a23, s_object *a24);
// columns: a list of double, integer or character vectors; kinds: per
// column 1 number, 2 text, 3 logical (as doubles), 4 date or 8 date and time (spreadsheet day
// numbers); row_names: character or NULL.  The rows written.
S_EXPORT s_object *WriteNextDataRows(s_object *handle, s_object *columns, s_object *kinds, s_object *row_names);
S_EXPORT s_object *GetDataInfo(s_object *handle);
S_EXPORT s_object *FastRead(s_object *file, s_object *n, s_object *sum_flag);
S_EXPORT s_object *FastWrite(s_object *file, s_object *total, s_object *n);
}
