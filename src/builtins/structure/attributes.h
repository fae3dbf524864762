// Attributes: attr(x, which) and its replacement, the attribute store
// set_attr with the class settled, attributes(x) and its replacement, and
// mode(x) <- value: storage's rules (storage/attributes.h, where mode,
// storage mode and length are read) with the class system and the string
// class doing what they leave.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/attributes.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
