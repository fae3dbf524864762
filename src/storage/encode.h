// Message encoders (one or two strings or numbers formatted into a text of: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/encode.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
