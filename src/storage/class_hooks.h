// The class of a mode and a class's definition as storage asks for them: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/class_hooks.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
