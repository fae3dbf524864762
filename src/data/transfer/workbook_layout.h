// The layout of an Excel .xls workbook checked before freexl reads it: the
// compound file around the workbook stream (sector sizes, the allocation
// and directory chains, the stream's size) and the BIFF records within it
// whose lengths and counts freexl takes as they are (sheet names, labels,
// the shared strings and their continuations, formats, dimensions).
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/workbook_layout.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <string>
#include <string_view>

#include "platform/platform_types.h"

// Empty when the workbook's bytes agree with themselves, else the damaged
// part ("compound file header", "sector chain", "shared strings" ...).
KELB_MODULE_API std::string workbook_damage(std::string_view file);
