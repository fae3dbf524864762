// Front-end byte I/O and client messages: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/frontend_io.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
