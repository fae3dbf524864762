// Quoting of strings and names: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/text_quoting.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
