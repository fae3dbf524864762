// The built-in constant objects and class records that every subsystem
// reads: the objects are declared in S.h, the class records and the other
// constants here.  All are made once at start-up (classes_init and
// first_init_data of storage) in the constant frame -2 and are permanent.
#pragma once

#include <S.h>

// The class records and the constant objects without exported names are
// fields of the core's engine record, read by the names declared there.
#include "core/core_state.h"

// The seven classes numbered 1..7 in this order: ANY UNSET VIRTUAL UNKNOWN
// GENERIC missing CLASS.
inline constexpr int N_BASIC_CLASSES = 7;

// The 8-byte headers of stored-object files.
inline constexpr int DATA_HEADER_SIZE = 8;
inline constexpr char object_file_header[DATA_HEADER_SIZE] = {0, 'S', ' ', 'V', '4', '-', 'M', 3};
inline constexpr char data_file_header[DATA_HEADER_SIZE] = {0, 'S', ' ', 'd', 'a', 't', 'a', 1};
inline constexpr char delete_file_header[DATA_HEADER_SIZE] = {0, 'S', ' ', 'D', 'E', 'L', 'E', 1};
