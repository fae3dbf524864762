// Engine streams: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/streams.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
