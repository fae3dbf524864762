// The databases as storage knows them: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/db_frames.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
