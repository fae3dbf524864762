// Opening the project's working data at start-up: the chapter S_PROJ
// becomes search position 1, where top-level assignments are kept.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/working_data.h is private to src/session/: include session/session.h"
#endif

struct evaluator_record;

// Attaches the project's chapter as the working database, in place of the
// temporary working data the session started with, before the init
// file runs.  A damaged __Objects index is set aside (the objects are then
// read from their own files).  When the working data cannot be written it
// says so once: a batch session is not started (false); an interactive one
// goes on with the temporary working data, the project's chapter read-only
// at position 2, and a warning for every assignment committed.  Nothing to
// do while booting or without S_PROJ; a chapter already attached (after a
// reload) stays where it is.
bool open_working_data(bool batch, evaluator_record *ev);
