// The unit-test fixture: a minimal engine brought up once per process (the
// main evaluator with default options, storage, names, token tables, missing
// values, classes and the built-in constants), and the clearing of the
// evaluation frames after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/evaluator.h"
#include "eval/errors.h"

namespace kelb_test {

// The evaluator the fixture brought up (null before the first SetUp).
evaluator_record *engine();
// Brings the engine up (once per process) and returns its evaluator.
evaluator_record *start_engine();

// The message of the error fn raises, or "(no error)".
template <typename F>
std::string error_of(evaluator_record *ev, F fn) {
    try {
        fn();
    } catch (const s_restart_exception &) {
        return ev->last_message ? ev->last_message : "";
    }
    return "(no error)";
}

// The text of the warning fn gives (warnings turned into errors meanwhile).
template <typename F>
std::string warning_of(evaluator_record *ev, F fn) {
    int saved = ev->options->warn;
    ev->options->warn = 2;
    std::string text = error_of(ev, fn);
    ev->options->warn = saved;
    const std::string prefix = "(warning converted to error) ";
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    return text;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Clears every evaluation frame (the constants and frames 0, -1, -2
    // stay) and empties the event tables and the objects kept from a reload.
    void TearDown() override;

    evaluator_record *ev = nullptr;
};

}  // namespace kelb_test
