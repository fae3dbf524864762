// The data part of an object (a structure's data, a string object's: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/data_part.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
