// The session log: declared in the face, io/io.h.
#pragma once
#ifndef KELB_IN_IO
#error "io/session_log.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"
