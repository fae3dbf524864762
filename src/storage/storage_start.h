// The lowest part of the start-up of an engine without a session (the unit: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/storage_start.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
