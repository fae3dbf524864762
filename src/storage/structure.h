// The structure of objects as storage keeps it: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/structure.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
