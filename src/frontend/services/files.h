// File helpers of the front-end services: binary opening, directory paths
// without their trailing delimiter, and line-end conversion.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/files.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <cstdio>

#include "frontend/services/services.h"

// Opens the file with the first two characters of mode followed by "b"
// (close-on-exec); NULL with errno set when it cannot be opened.
FILE *Binopen(const char *path, const char *mode);
