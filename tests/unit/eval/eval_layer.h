// The evaluator's layer on the layer fixture, for its tests: the built-ins'
// fixture (structure_support.h: the layers from the I/O layer to the
// built-ins, with their entries of the upcall table) with the compiled-code
// interface's and the evaluator's own entries, and the evaluator's frames,
// its error stream and the connections made as an engine alone makes them.
// The session is above: of its entries those with a fallback stay empty,
// and with its signal handler not in place a recorded signal asks nothing.
#pragma once

#include "../builtins/structure_support.h"

#include "core/evaluator.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "ffi/ffi.h"
#include "frontend/services/services.h"
#include "io/io.h"

#include <string>
#include <vector>

namespace eval_test {

inline void fill_eval_entries(s_upcalls &table) {
    install_load_table_services(table);
    eval_install_services(table);
    install_method_services(table);
    eval_install_error_hooks(table);
}

inline void start_eval(evaluator_record *ev) {
    error_message_stream_init(ev);
    frames_init(ev);
}

inline const bool eval_added = kelb_test::layer_fixture_adds(fill_eval_entries, start_eval);

// The warnings the evaluator queued since the last call, oldest first (the
// queue is emptied).
inline std::vector<std::string> queued_warnings(evaluator_record *ev) {
    std::vector<std::string> out;
    long n = queued_warning_count(ev);
    for (long i = 0; i < n; i++) out.emplace_back(queued_warning_message(i, ev));
    clear_warnings(ev);
    return out;
}

// The evaluator up on the layer fixture, with the standard connections.
class EvalLayerTest : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The table the last test emptied, made anew with the standard connections.
        if (!ev->stdout_connection) connection_init(ev);
        // Warnings the evaluator queued for a test of another fixture (the
        // parser's, say) are not this test's.
        clear_warnings(ev);
    }
    void TearDown() override {
        if (!ev) return;
        // An error leaves frame 1 current; without frame lists there is none.
        if (!ev->Frames) ev->cur_frame = 0;
        // Connections and sinks a test opened (and records of streams it closed) go.
        connection_initCleanup();
        // The front end's record holds nothing start-up made: made anew for each test.
        drop_frontend_state(*S_engine);
        clear_warnings(ev);
        LayerTest::TearDown();
    }
};

}  // namespace eval_test
