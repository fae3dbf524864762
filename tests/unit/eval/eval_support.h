// Support of the evaluator tests: a task context (frame 1 open, pending
// table made), S text parsed and evaluated with errors caught, values
// written as compact text, and a small library of S wrapper functions over
// test-only .Internal routines registered by name (the test program's own
// routines are not in the engine's export table).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "eval_layer.h"

#include "builtins/builtins.h"
#include "eval/assign.h"
#include "core/core.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "eval/eval_frames.h"
#include "eval/replace.h"
#include "ffi/ffi.h"
#include "language/language.h"
#include "io/io.h"
#include "storage/storage.h"

namespace eval_test {

// Side effects of note() calls, in order.
inline std::string &notes() {
    static std::string text;
    return text;
}

s_object *routine_list(s_object *call, s_object *arglist, evaluator_record *ev);
void register_routines();

// The library of S functions the tests use: wrappers of the evaluator's own
// routines and of the test routines.
extern const char *const library_text;

// A value as text: numbers as %g, strings quoted, NULL, lists as list(...),
// names as tag=; calls and other language objects as <mode>.
std::string show(s_object *x);

// Collects what the engine writes on a stream while it lives; the stream
// replaces the evaluator's standard output or error stream.
class captured_stream {
  public:
    captured_stream(evaluator_record *ev, bool error_stream);
    ~captured_stream();
    std::string text();

  private:
    static long hook(S_newio_stream *s, const char *bytes, long n);
    evaluator_record *ev_;
    bool error_;
    S_newio_stream *saved_ = nullptr, *stream_ = nullptr;
    FILE *sink_ = nullptr;
    std::string text_;
};

class EvalTest : public eval_test::EvalLayerTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a task: frame 1 and the pending-assignment table.
    void open_task();
    void close_task();
    // Parses and evaluates every statement of the text at the top level;
    // the shown last value, or "ERROR: " and the message.
    std::string run(const std::string &text);
    // The same, giving the object (null after an error).
    s_object *value_of(const std::string &text);
    // The object pending a permanent assignment under the name, as text.
    std::string show_pending(const char *name) {
        return show(get_from_asgn_table(make_name(name, ev), ev));
    }
    std::string last_error;
};

}  // namespace eval_test
