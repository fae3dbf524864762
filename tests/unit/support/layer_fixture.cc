// The layers below the evaluator brought up alone for their unit tests.
#include "layer_fixture.h"

#include "core/constants.h"
#include "core/errors.h"
#include "core/tokens.h"
#include "storage/alloc.h"
#include "storage/builtin_classes.h"
#include "storage/class_table.h"
#include "storage/constant_objects.h"
#include "storage/encode.h"
#include "storage/frame_markers.h"
#include "storage/storage_start.h"

#include <cstdio>
#include <cstdlib>

namespace kelb_test {

namespace {

options_record layer_options;
evaluator_record layer_evaluator;
bool started = false;
std::string last_error;
std::vector<std::string> warning_queue;

struct layer_addition {
    void (*fill)(s_upcalls &table);
    void (*start)(evaluator_record *ev);
};

std::vector<layer_addition> &additions() {
    static std::vector<layer_addition> list;
    return list;
}

std::vector<void (*)(evaluator_record *)> &stops() {
    static std::vector<void (*)(evaluator_record *)> list;
    return list;
}

// The evaluator's reporter as the tests need it: the message kept (an
// error under the check option turns the option off and says so) and the
// unwinding to the restart point, without the report.
[[noreturn]] void unwind(const char *message, s_object *, evaluator_record *ev) {
    last_error = message ? message : "";
    if (ev && ev->options && ev->options->check) {
        last_error += " (check option turned off)";
        ev->options->check = 0;
    }
    if (ev) ev->last_message = last_error.data();
    // An error a stop raises unwinds without running the stops again.
    static bool stopping = false;
    if (ev && !stopping) {
        const std::string message = last_error;
        stopping = true;
        try {
            for (auto stop : stops()) stop(ev);
        } catch (const s_restart_exception &) {
        }
        stopping = false;
        last_error = message;
        ev->last_message = last_error.data();
    }
    throw s_restart_exception{0, 1};
}

// The end of the process on an error it cannot go on from.
[[noreturn]] void terminate(const char *message) {
    if (message && *message) std::fprintf(stderr, "Terminating S Session: %s\n", message);
    std::fflush(nullptr);
    std::exit(1);
}

void recover(const char *message, s_object *call, evaluator_record *ev) { unwind(message, call, ev); }

void warning(const char *message, s_object *call, evaluator_record *ev) {
    int warn = ev && ev->options ? ev->options->warn : 0;
    if (warn < 0) return;
    std::string text = message ? message : "";
    if (warn >= 2) unwind(("(warning converted to error) " + text).c_str(), call, ev);
    if (warn == 1)
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
    else
        warning_queue.push_back(text);
}

// No class has a definition: there are no meta databases below the class
// system.  (Whether a class extends another storage reads from its own
// tables, empty until a test fills them.)
int find_class_rep(class_record *, evaluator_record *) { return 0; }

// No S function is found: there are no frames or databases of functions.
s_object *find_function(s_object *, s_object **, s_object **, name_table **, evaluator_record *) { return nullptr; }

}  // namespace

bool layer_fixture_adds(void (*fill)(s_upcalls &table), void (*start)(evaluator_record *ev)) {
    additions().push_back({fill, start});
    return true;
}

bool layer_fixture_stops(void (*stop)(evaluator_record *ev)) {
    stops().push_back(stop);
    return true;
}

std::vector<std::string> queued_warnings() {
    std::vector<std::string> out;
    out.swap(warning_queue);
    return out;
}

long queued_warning_count() { return static_cast<long>(warning_queue.size()); }

const char *queued_warning_text(long i) {
    return i >= 0 && i < queued_warning_count() ? warning_queue[static_cast<size_t>(i)].c_str() : "";
}

void clear_queued_warnings() { warning_queue.clear(); }

evaluator_record *start_layers() {
    if (started) return &layer_evaluator;
    s_upcalls &table = upcalls();
    table.recover = recover;
    table.warning = warning;
    table.find_class_rep = find_class_rep;
    table.find_function = find_function;
    table.terminate = terminate;
    for (const layer_addition &a : additions())
        if (a.fill) a.fill(table);
    evaluator_record *ev = &layer_evaluator;
    start_storage_alone(ev, &layer_options);
    set_alloc(CONSTANT_FRAME, ev);
    make_formats();
    classes_init(ev);
    make_frame_markers(ev);
    first_init_data(ev);
    for (const layer_addition &a : additions())
        if (a.start) a.start(ev);
    set_alloc(1, ev);
    // Start-up is done: from here a bad token code is an error, and the
    // mode classes made meanwhile are numbered.
    s_init_state = 1;
    number_mode_classes(ev);
    started = true;
    return ev;
}

void LayerTest::SetUp() { ev = start_layers(); }

void LayerTest::TearDown() {
    if (!ev) return;
    clear_alloc(CONSTANT_FRAME, ev);
    set_alloc(1, ev);
    warning_queue.clear();
}

}  // namespace kelb_test
