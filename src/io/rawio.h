// Raw binary I/O and connections over a reload: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/rawio.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
