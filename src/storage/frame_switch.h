// The allocation-frame guard taken only when the frame changes: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/frame_switch.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
