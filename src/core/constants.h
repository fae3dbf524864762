// Built-in constants: declared in the face, core/core.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/constants.h is private to src/core/: include core/core.h"
#endif

#include "core/core.h"
