// The fixture of the unit tests of the layers below the evaluator (storage,
// language, classes, db): the evaluator record, storage, the names, the
// token tables, the built-in classes, missing values and the built-in
// constants, brought up once per test program by the layers' own start-up
// routines, without the evaluator or the session.  An error the layers
// raise unwinds to the test with its message in last_message, a warning
// waits in the core's queue (or is raised as an error under warn >= 2), and
// a termination, which no evaluator ends the session for, exits with status
// 1.  What the layers ask of the evaluator through the upcall table is
// answered by small stand-ins: the class of a mode is made on first use, no
// class has a definition, and no S function is found.  A layer above
// storage adds its own entries and start-up (layer_fixture_adds).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "raised.h"

namespace kelb_test {

// Brings the layers up (once per process) and returns the evaluator.
evaluator_record *start_layers();

// What a layer above storage adds for its tests: fill writes its entries of
// the upcall table before the layers come up, start (may be null) is its
// own start-up, run after storage's.  Called at static initialisation (the
// answer is always true, for an initialiser).
bool layer_fixture_adds(void (*fill)(s_upcalls &table), void (*start)(evaluator_record *ev));


// The warnings queued since the last call, oldest first (the queue is emptied).
std::vector<std::string> queued_warnings();
// The queue read in place: its length, warning i (0-based), and emptied.
long queued_warning_count();
const char *queued_warning_text(long i);
void clear_queued_warnings();

// Runs fn; a termination it raises ends the process as the session would
// (the message, status 1): there is no evaluator to end it.
template <typename F>
void ending_at_termination(F fn) {
    try {
        fn();
    } catch (const s_raised_error &e) {
        if (e.kind != s_raised_error::termination) throw;
        std::fprintf(stderr, "Terminating S Session: %s\n", e.message.c_str());
        std::fflush(nullptr);
        std::exit(1);
    }
}

class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Clears the storage of every evaluation frame (the constants stay) and
    // the queued warnings.
    void TearDown() override;

    evaluator_record *ev = nullptr;
};

}  // namespace kelb_test
