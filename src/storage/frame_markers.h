// The objects the frames hold for what is not a value: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/frame_markers.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
