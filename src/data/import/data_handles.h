// The open-dataset table and the S data handles that name its slots: a list
// of fileName, rowNamesCol, info (the slot and the dataset's identity word,
// 8 raw bytes), stringsAsFactors and openType ("Read" or "Write").
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/data_handles.h is private to src/data/import/: include data/import/import.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>

struct st_dataset;

inline constexpr int32_t kSlotAtEnd = -99;  // a block-wise import that reached its end

int STDH_GetNextHandle(st_dataset *ds);        // raises when the table is full
int STDH_GetHandleFromDataSet(const st_dataset *ds);
// 1 closed, 0 none; a destination that could not be finished raises.
int STDH_CloseDataHandle(int slot);
void STDH_CloseDataSet(st_dataset *ds);
void STQV_CloseAllDatasets();
s_object *MakeSDataHandle(st_dataset *ds);
// The slot's handle list for a dataset already in the table.
s_object *make_handle_for_slot(int slot);
// The dataset of an occupied slot from 0 to 255; any other raises "Invalid
// file handle".
st_dataset *STDH_GetDataSetFromHandle(int slot);
// The info words (slot, identity) of a valid handle into info; false when
// it is not valid (a finished import's handle, slot -99, silently).
// direction 1 read, 0 write, other either; error_mode 1 raises, 2 warns,
// other silent.  A valid handle of the other direction raises.
bool STDH_GetInfoFromSHandle(s_object *handle, int direction, int error_mode, int32_t info[2]);
// The slot of a valid handle, or -1; the dataset, or null.
int STDH_GetDataHandleFromSHandle(s_object *handle, int direction, int error_mode);
st_dataset *STDH_GetDataSetFromSHandle(s_object *handle, int direction, int error_mode, int *slot = nullptr);

// A copy of the text (null: the empty text) in the current evaluation
// frame's storage: the copies that become S character data.
char *STQV_StrDup(const char *text);
// A copy made with st_malloc, or null for a null or empty text.
char *STQV_SafeStrDup(const char *text);
// The date and time format of reading (which 0), writing (1) or writing
// dates without times (other): the dataset's own when set, else the
// option time.in.format, time.out.format or time.out.format.notime; ""
// for none (the default input format counts as none).
std::string STQV_GetTimeDateFormat(int which, const st_dataset *ds);
// The name of an S column type code ("logical", "timeDate", "factor" ...),
// as a copy made with STQV_StrDup.
char *STQV_SColTypeNameFromSColType(int type);

// The session's environment of the layer, opened the first time; and its
// closing (really non-zero), after which the next use opens a new one.
int STQV_OpenEnvironment();
void STQV_CloseEnvironment(int handle, int really);
// Closing files keeps the session environment's connections open (Open) or
// closes them (Close, which also closes the files open now).
void STQV_OpenConnection();
void STQV_CloseConnection();

extern "C" {
S_EXPORT s_object *S_getDBConnections();
// .Call entries of the S functions openDBConnection, closeDBConnection and
// closeStatTransfer: NULL.
S_EXPORT s_object *s_OpenDBConnection();
S_EXPORT s_object *s_CloseDBConnection();
S_EXPORT s_object *s_closeStatTransfer();
}
