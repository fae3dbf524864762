// Message printing and wrapping: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/messages.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
