// The built-in constant objects (NULL, TRUE, FALSE, NA, NaN, Inf, 1, the: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/constant_objects.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
