// The engine heap class and allocation recording: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/engine_heap.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
