// Reference counts of values blocks, permanence, the freeing of an object: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/refcount.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
