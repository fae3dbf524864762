// The object header as the storage layer sees it: declared in the face, storage/storage_types.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/object.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage_types.h"
