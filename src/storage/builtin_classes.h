// The engine's own class records (ANY, UNSET: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/builtin_classes.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
