// Missing values in the values of a vector: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/has_nas.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
