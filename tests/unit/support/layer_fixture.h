// The fixture of the unit tests of the layers below the evaluator (storage,
// language, classes, db): the evaluator record, storage, the names, the
// token tables, missing values and the built-in constants, brought up once
// per test program by the layers' own start-up routines, without the
// evaluator or the session.  What the layers ask of the evaluator through
// the upcall table is answered by small stand-ins: an error unwinds to the
// test with its message in last_message, a termination exits with status 1,
// a warning is queued here (or
// raised as an error under warn >= 2), the class of a mode is made on
// first use, and no class has a definition.  A layer above storage fills its own entries of the table
// before the first test (layer_fixture_fills).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/upcalls.h"
#include "raised.h"

namespace kelb_test {

// Brings the layers up (once per process) and returns the evaluator.
evaluator_record *start_layers();

// A filler of upcall entries, run once before the layers come up; a layer's
// test support registers one at static initialisation and returns true.
bool layer_fixture_fills(void (*fill)(s_upcalls &table));

// The warnings queued since the last call, oldest first (the queue is emptied).
std::vector<std::string> queued_warnings();

class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Clears the storage of every evaluation frame (the constants stay) and
    // the queued warnings.
    void TearDown() override;

    evaluator_record *ev = nullptr;
};

}  // namespace kelb_test
