// Services of other subsystems that the session calls at start-up and at
// its end, gathered from their owners' headers.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/session_neighbours.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include "classes/classes.h"
#include "db/db.h"
#include "eval/eval.h"
#include "session/reload.h"
#include "ffi/ffi.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

struct evaluator_record;
