// Entry points: one record per name and language, the argument count fixed
// by the first call until a library is opened or closed, and the per-call
// COPY=, NAOK= and CLASSES= merged with the texts users see.
#include <gtest/gtest.h>

#include <string>

#include "layer_fixture.h"
#include "ffi/entry_points.h"
#include "ffi/ffi_state.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;

class EntryPoints : public kelb_test::LayerTest {
  protected:
    s_object *logicals(std::initializer_list<int> values) {
        s_object *v = alcvec(S_MODE_LGL, static_cast<long>(values.size()), ev);
        long i = 0;
        for (int x : values) v->value.Long[i++] = x;
        return v;
    }
    s_object *strings(std::initializer_list<const char *> values) {
        s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(values.size()), ev);
        long i = 0;
        for (const char *x : values) v->value.String[i++] = c_s_cpy(x, ev);
        return v;
    }
};

TEST_F(EntryPoints, KeyIncludesTheLanguage) {
    entry_point *c = s_entry_point_named("ep_key", ENTRY_C, ev);
    entry_point *f = s_entry_point_named("ep_key", ENTRY_FORTRAN, ev);
    EXPECT_NE(c, f);
    EXPECT_STREQ(c->symbol, "ep_key");
    EXPECT_STREQ(f->symbol, "ep_key_");
    // A .C call passes its .Internal index: any index but Fortran's is C.
    EXPECT_EQ(s_entry_point_named("ep_key", 7, ev), c);
}

TEST_F(EntryPoints, FirstCallFixesTheCountUntilAReset) {
    s_clear_entry_points();  // a repeated run starts from no fixed count
    s_find_interface("ep_count", ENTRY_C, 3, nullptr, nullptr, nullptr, ev);
    EXPECT_EQ(error_of(ev, [&] { s_find_interface("ep_count", ENTRY_C, 4, nullptr, nullptr, nullptr, ev); }),
              "C routine \"ep_count\" called with 4 arguments, previously called with 3");
    s_find_interface("ep_count_f", ENTRY_FORTRAN, 1, nullptr, nullptr, nullptr, ev);
    EXPECT_EQ(error_of(ev, [&] { s_find_interface("ep_count_f", ENTRY_FORTRAN, 0, nullptr, nullptr, nullptr, ev); }),
              "Fortran routine \"ep_count_f\" called with 0 arguments, previously called with 1");
    s_clear_entry_points();
    EXPECT_EQ(error_of(ev, [&] { s_find_interface("ep_count", ENTRY_C, 4, nullptr, nullptr, nullptr, ev); }),
              "(no error)");
}

// Threads keep the records they found last; a record dropped with its
// engine's state must not be found there again.
TEST_F(EntryPoints, ARecordDroppedWithTheStateIsNotFoundAgain) {
    ffi_state *kept = S_engine->ffi;
    S_engine->ffi = nullptr;  // a record of this test's own
    s_find_interface("ep_dropped", ENTRY_C, 3, nullptr, nullptr, nullptr, ev);
    drop_ffi_state(*S_engine);
    std::string second =
        error_of(ev, [&] { s_find_interface("ep_dropped", ENTRY_C, 4, nullptr, nullptr, nullptr, ev); });
    entry_point *again = s_entry_point_named("ep_dropped", ENTRY_C, ev);
    long count = again->nargs;
    drop_ffi_state(*S_engine);
    S_engine->ffi = kept;
    EXPECT_EQ(second, "(no error)");
    EXPECT_EQ(count, 4);
}

TEST_F(EntryPoints, PerCallFlagsAreRecycledAndLeaveTheRecord) {
    entry_point *record = s_entry_point_named("ep_flags", ENTRY_C, ev);
    entry_point *merged = s_merge_interface_info(record, ENTRY_C, 3, logicals({0}), nullptr,
                                                 logicals({1, 0}), ev);
    ASSERT_NE(merged, record);
    ASSERT_EQ(merged->copy->length, 3);
    ASSERT_EQ(merged->naok->length, 3);
    for (long i = 0; i < 3; i++) {
        EXPECT_EQ(merged->copy->value.Long[i], 0);
        EXPECT_EQ(merged->naok->value.Long[i], i % 2 == 0);
    }
    EXPECT_EQ(record->copy, nullptr);
    EXPECT_EQ(record->naok, nullptr);
    EXPECT_EQ(s_merge_interface_info(record, ENTRY_C, 3, nullptr, nullptr, nullptr, ev), record);
}

TEST_F(EntryPoints, PerCallClasses) {
    entry_point *c = s_entry_point_named("ep_classes", ENTRY_C, ev);
    entry_point *merged = s_merge_interface_info(c, ENTRY_C, 2, nullptr, strings({"double", "real"}), nullptr, ev);
    EXPECT_STREQ(merged->classes->value.String[0], "numeric");
    EXPECT_STREQ(merged->classes->value.String[1], "single");
    EXPECT_EQ(warning_of(ev, [&] { s_merge_interface_info(c, ENTRY_C, 2, nullptr, strings({"matrix", "long"}), nullptr, ev); }),
              "Class \"matrix\" for argument 1 is not a known interface class; will use \"vector\"");
    EXPECT_EQ(error_of(ev, [&] { s_merge_interface_info(c, ENTRY_C, 2, nullptr, strings({"numeric"}), nullptr, ev); }),
              "Supplied 1 classes for routine \"ep_classes\", not 2, the number of arguments registered");
    entry_point *f = s_entry_point_named("ep_classes", ENTRY_FORTRAN, ev);
    for (const char *refused : {"raw", "list"})
        EXPECT_EQ(error_of(ev, [&] { s_merge_interface_info(f, ENTRY_FORTRAN, 1, nullptr, strings({refused}), nullptr, ev); }),
                  "data of class \"" + std::string(refused) + "\" not meaningful in Fortran");
}

TEST_F(EntryPoints, TraceTakesCOrFortran) {
    char name[] = "ep_trace";
    char fortran[] = "Fortran", lower_c[] = "c";
    char *n = name, *l = fortran;
    int flags = 2;
    s_trace_entry_point(&n, &l, &flags);
    EXPECT_EQ(s_entry_point_named("ep_trace", ENTRY_FORTRAN, ev)->trace, 2);
    l = lower_c;
    EXPECT_EQ(error_of(ev, [&] { s_trace_entry_point(&n, &l, &flags); }),
              "language argument must be C or Fortran");
}

}  // namespace

namespace {

int registered_routine() { return 1; }

TEST_F(EntryPoints, AnUnregisteredRoutineLosesItsAddress) {
    void *address = reinterpret_cast<void *>(&registered_routine);
    s_register_routine("ep_registered", address);
    entry_point *r = s_entry_point_named("ep_registered", ENTRY_C, ev);
    EXPECT_EQ(entry_address(r, ev), address);
    s_register_routine("ep_registered", nullptr);
    EXPECT_EQ(entry_address(r, ev), nullptr);
    EXPECT_EQ(get_entry("ep_registered", ev), nullptr);
}

}  // namespace
