// The work list of the storage walks down an object tree (reference counts,: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/walk_list.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
