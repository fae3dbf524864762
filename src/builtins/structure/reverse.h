// The reversal of a plain vector, behind rev().
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/reverse.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
