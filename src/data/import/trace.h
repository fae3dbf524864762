// The trace of the import engine's calls into the data-transfer layer: one
// line per call and, on request, a dump of the dataset, appended to a text
// file chosen by the options stattran.trace, stattran.trace.logfile and
// stattran.trace.dblogfile.  No database password reaches the file.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/trace.h is private to src/data/import/: include data/import/import.h"
#endif

#include <S.h>

#include <string>

#include "data/import/import.h"

struct st_dataset;

// The component of .Options (looked up from the current frame outwards)
// called name, or null.
s_object *import_option(const char *name);

// Bit flags of stattran.trace.
enum : int {
    TRACE_CALLS = 1,   // one line per call
    TRACE_DUMP = 2,    // the dataset after each call that names one
    TRACE_DBLOG1 = 4,  // the layer's own log, level 1
    TRACE_DBLOG2 = 8,  // level 2 (wins over 4)
};

inline constexpr const char *kMaskedPassword = "********";

// The integer value of stattran.trace; 0 when absent.
int STQV_Trace_GetOptionFlags();
// The trace file's path (which 0) or the layer log's (which 1): the option's
// text, else stattran.log / stattran_db.log in S_HOME; "" when neither.
std::string STQV_Trace_GetOutputPathName(int which);
// Formats one call line and appends it and the dump as the flags say; 1
// when the line was written.  ds may be null (no dump).  Arguments that may
// hold a password must already be masked (trace_password, trace_connection).
int STQV_Trace(const st_dataset *ds, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The dump text of a dataset, passwords masked.
std::string trace_dump(const st_dataset &ds);
// "********" for a set password, "" for none.
const char *trace_password(const std::string &password);
// The trace's name of an ST_DBSetParm parameter, and its value as traced
// (a password masked, a connection string's password masked).
const char *trace_db_parameter_name(int parameter);
std::string trace_db_value(int parameter, const std::string &text);
// ST_DBSetParm traced with the parameter's name, the password masked.
int traced_db_set_parm(const st_dataset *ds, int direction, int parameter, const std::string &text);
