// The unit-test fixture: a minimal engine brought up once per process (the
// main evaluator with default options, storage, names, token tables, missing
// values, classes and the built-in constants), and the clearing of the
// evaluation frames after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/evaluator.h"
#include "eval/eval.h"
#include "raised.h"

namespace kelb_test {

// The evaluator the fixture brought up (null before the first SetUp).
evaluator_record *engine();
// Brings the engine up (once per process) and returns its evaluator.
evaluator_record *start_engine();

// The warnings queued since the last call, oldest first (the queue is emptied).
std::vector<std::string> queued_warnings();

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Clears every evaluation frame (the constants and frames 0, -1, -2
    // stay) and empties the event tables and the objects kept from a reload.
    void TearDown() override;

    evaluator_record *ev = nullptr;
};

}  // namespace kelb_test
