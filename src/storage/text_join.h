// Texts compared and joined, and a text block resized to hold a text: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/text_join.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
