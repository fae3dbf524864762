// The open-dataset table and the S data handles that name its slots: a list
// of fileName, rowNamesCol, info (the slot and the dataset's identity word,
// 8 raw bytes), stringsAsFactors and openType ("Read" or "Write").
#pragma once

#include <S.h>

#include <cstdint>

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
// direction 1 read, 0 write, other either; error_mode 1 raises, 2 warns, other silent.
st_dataset *STDH_GetDataSetFromSHandle(s_object *handle, int direction, int error_mode, int *slot = nullptr);

extern "C" {
S_EXPORT s_object *S_getDBConnections();
}
