// One scalar read from the first element of an S object, with the errors for: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/scalars.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
