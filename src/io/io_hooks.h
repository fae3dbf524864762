// What the I/O layer knows of the session and the front end: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/io_hooks.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
