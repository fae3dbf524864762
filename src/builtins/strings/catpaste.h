// cat() and paste(): writing the elements of objects as strings to a
// connection, and joining vectors of strings element by element.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/catpaste.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
