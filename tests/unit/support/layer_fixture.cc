// The layers below the evaluator brought up alone for their unit tests.
#include "layer_fixture.h"

#include "core/core.h"
#include "storage/storage.h"

#include <cstdio>
#include <cstdlib>

namespace kelb_test {

namespace {

options_record layer_options;
evaluator_record layer_evaluator;
bool started = false;

struct layer_addition {
    void (*fill)(s_upcalls &table);
    void (*start)(evaluator_record *ev);
};

std::vector<layer_addition> &additions() {
    static std::vector<layer_addition> list;
    return list;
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

// The layers queue their warnings in the core's record for the evaluator,
// which is not there: the tests read the queue.
std::vector<std::string> queued_warnings() {
    std::vector<std::string> out;
    for (const s_queued_warning &w : core_st().warnings) out.push_back(w.message);
    core_st().warnings.clear();
    return out;
}

long queued_warning_count() { return static_cast<long>(core_st().warnings.size()); }

const char *queued_warning_text(long i) {
    return i >= 0 && i < queued_warning_count() ? core_st().warnings[static_cast<size_t>(i)].message.c_str() : "";
}

void clear_queued_warnings() { core_st().warnings.clear(); }

evaluator_record *start_layers() {
    if (started) return &layer_evaluator;
    s_upcalls &table = upcalls();
    table.find_class_rep = find_class_rep;
    table.find_function = find_function;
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
    core_st().warnings.clear();
    core_st().reports.clear();
}

}  // namespace kelb_test
