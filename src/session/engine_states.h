// Making and dropping whole engines: every folder's state record at once.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/engine_states.h is private to src/session/: include session/session.h"
#endif

#include "core/evaluator.h"

#include "session/session.h"
