// The engine's version: declared in the face, core/core.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/version.h is private to src/core/: include core/core.h"
#endif

#include "core/core.h"
