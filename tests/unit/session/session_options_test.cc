// Options: the defaults of the options record, the options() worker with
// its checks and refusals, and the automatic page sizes.
#include "engine_fixture.h"
#include "session/appmode.h"
#include "eval/eval.h"
#include "session/session_init.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class SessionOptions : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved = *ev->options;
    }
    void TearDown() override {
        *ev->options = saved;
        EngineTest::TearDown();
    }

    s_object *number(double v) {
        s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
        x->value.Double[0] = v;
        return x;
    }
    s_object *text(const char *t) {
        s_object *x = alcvec(S_MODE_CHAR, 1, ev);
        x->value.String[0] = make_name(t, ev)->value.Char;
        return x;
    }
    s_object *logical(bool v) {
        s_object *x = alcvec(S_MODE_LGL, 1, ev);
        x->value.Long[0] = v;
        return x;
    }
    s_object *options(std::vector<std::pair<const char *, s_object *>> items) {
        s_object *list = alcvec(S_MODE_LIST, static_cast<long>(items.size()), ev);
        for (size_t i = 0; i < items.size(); i++) {
            items[i].second->name = make_name(items[i].first, ev)->value.Char;
            list->value.tree[i] = items[i].second;
        }
        return list;
    }
    // The error text of applying the options, "" when they were accepted.
    std::string apply(s_object *list) {
        try {
            testing::internal::CaptureStderr();
            recovering([&] { set_options_list(list, ev); });
            testing::internal::GetCapturedStderr();
            return "";
        } catch (const s_restart_exception &) {
            testing::internal::GetCapturedStderr();
            std::string report = ev->message_buf ? ev->message_buf : "";
            return report.empty() ? std::string("<error>") : report;
        }
    }

    options_record saved;
};

TEST_F(SessionOptions, DefaultsOfTheRecord) {
    options_record o;
    set_default_options(&o);
    EXPECT_EQ(o.width, 80);
    EXPECT_EQ(o.length, 48);
    EXPECT_EQ(o.digits, 7);
    EXPECT_EQ(o.keep, 301);
    EXPECT_EQ(o.audit_size, 500000);
    EXPECT_EQ(o.compact, 100000);
    EXPECT_EQ(o.scrap, 500);
    EXPECT_EQ(o.scrap8, 62);
    EXPECT_EQ(o.expressions, 256);
    EXPECT_EQ(o.object_size, 2147483647);
    EXPECT_EQ(o.memory, 2147483647);
    EXPECT_EQ(o.show, 1);
    EXPECT_EQ(o.echo, 0);
    EXPECT_EQ(o.object_depth, 0);
    EXPECT_STREQ(o.prompt, "");
    EXPECT_STREQ(o.continue_prompt, "");
}

TEST_F(SessionOptions, ValuesReachTheRecord) {
    EXPECT_EQ(apply(options({{"digits", number(12)},
                             {"prompt", text("S> ")},
                             {"continue", text("... ")},
                             {"warn", number(1)},
                             {"keep", text("any")},
                             {"core.dump", logical(true)},
                             {"no.such.option", number(3)}})),
              "");
    EXPECT_EQ(ev->options->digits, 12);
    EXPECT_STREQ(ev->options->prompt, "S> ");
    EXPECT_STREQ(ev->options->continue_prompt, "... ");
    EXPECT_EQ(ev->options->warn, 1);
    EXPECT_EQ(ev->options->keep, 11);
    EXPECT_EQ(ev->options->core_dump, 1);
    EXPECT_EQ(apply(options({{"keep", text("function")}})), "");
    EXPECT_EQ(ev->options->keep, 301);
    EXPECT_EQ(apply(options({{"keep", text("none")}})), "");
    EXPECT_EQ(ev->options->keep, 0);
}

// Each option stored by its reader lands in its own field of the record.
TEST_F(SessionOptions, EachOptionReachesItsField) {
    struct row {
        const char *name;
        int32_t options_record::*field;
        bool logical;
    } rows[] = {
        {"audit", &options_record::audit, false},
        {"audit.size", &options_record::audit_size, false},
        {"check", &options_record::check, false},
        {"compact", &options_record::compact, false},
        {"conflicts.ok", &options_record::conflicts_ok, false},
        {"free", &options_record::free, false},
        {"warn", &options_record::warn, false},
        {"verify", &options_record::verify, false},
        {"object.depth", &options_record::object_depth, false},
        {"length", &options_record::length, false},
        {"width", &options_record::width, false},
        {"digits", &options_record::digits, false},
        {"expressions", &options_record::expressions, false},
        {"object.size", &options_record::object_size, false},
        {"core.dump", &options_record::core_dump, true},
        {"completions", &options_record::completions, true},
        {"show", &options_record::show, true},
    };
    for (const row &r : rows) {
        options_record before = *ev->options;
        int32_t wanted = r.logical ? !(before.*r.field) : before.*r.field == 70001 ? 70002 : 70001;
        s_object *value = r.logical ? logical(wanted != 0) : number(wanted);
        EXPECT_EQ(apply(options({{r.name, value}})), "") << r.name;
        options_record after = before;
        after.*r.field = wanted;
        EXPECT_EQ(std::memcmp(&after, ev->options, sizeof after), 0) << r.name;
        *ev->options = before;
    }
}

// The default .Options, applied to a record holding the defaults, changes
// nothing but the prompts: the list and the record start from the same
// values.
TEST_F(SessionOptions, DefaultListAgreesWithTheRecordDefaults) {
    options_record o;
    set_default_options(&o);
    *ev->options = o;
    s_object *defaults = s_default_options(nullptr, nullptr, ev);
    EXPECT_EQ(apply(defaults), "");
    std::strcpy(o.prompt, "> ");
    std::strcpy(o.continue_prompt, "+ ");
    EXPECT_EQ(std::memcmp(&o, ev->options, sizeof o), 0);
    ASSERT_GE(defaults->length, 26);
    EXPECT_STREQ(defaults->value.tree[0]->name, "prompt");
    EXPECT_STREQ(defaults->value.tree[defaults->length - 1]->name, "contrasts");
}

TEST_F(SessionOptions, RefusalsLeaveTheOldValue) {
    struct row {
        const char *name;
        double value;
        const char *message;
    } rows[] = {
        {"expressions", 63, "suggested max. number of nested expressions (63) is too small (must be at least 64)"},
        {"object.size", 49999, "49999 is too small to be a sensible maximum object size; must be > 50k"},
    };
    for (const row &r : rows) {
        options_record before = *ev->options;
        std::string report = apply(options({{r.name, number(r.value)}}));
        EXPECT_NE(report.find(r.message), std::string::npos) << report;
        EXPECT_EQ(std::memcmp(&before, ev->options, sizeof before), 0) << r.name;
    }
    EXPECT_EQ(apply(options({{"expressions", number(64)}})), "");
    EXPECT_EQ(ev->options->expressions, 64);
}

TEST_F(SessionOptions, EarlierOptionsStayChangedAfterARefusal) {
    std::string report = apply(options({{"digits", number(3)}, {"expressions", number(10)}}));
    EXPECT_NE(report.find("nested expressions (10)"), std::string::npos);
    EXPECT_EQ(ev->options->digits, 3);
    EXPECT_EQ(ev->options->expressions, saved.expressions);
}

TEST_F(SessionOptions, PromptLongerThanItsFieldIsRefused) {
    std::string long_prompt(80, 'p');
    std::string report = apply(options({{"prompt", text(long_prompt.c_str())}}));
    EXPECT_NE(report.find("option \"prompt\" of 80 characters is too long (at most 79)"), std::string::npos)
        << report;
    std::string fits(79, 'q');
    EXPECT_EQ(apply(options({{"prompt", text(fits.c_str())}})), "");
    EXPECT_EQ(std::string(ev->options->prompt), fits);
}

TEST_F(SessionOptions, UnnamedValuesAreRefused) {
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = number(1);
    EXPECT_NE(apply(list).find("no options names supplied"), std::string::npos);
}

TEST_F(SessionOptions, AutomaticWidthSetsTheTopBit) {
    EXPECT_EQ(apply(options({{"width", number(100)}})), "");
    EXPECT_EQ(ev->options->width, 100);
    EXPECT_EQ(SGUI_PageDim(0, "stdout"), 100);
    EXPECT_EQ(apply(options({{"width", text("auto")}})), "");
    EXPECT_NE(static_cast<uint32_t>(ev->options->width) & 0x80000000u, 0u);
    EXPECT_GT(SGUI_PageDim(0, "stdout"), 0);
}

TEST_F(SessionOptions, AutoPageSizeValues) {
    EXPECT_EQ(is_auto_pagesize(text("auto"), 0), 1);
    EXPECT_EQ(is_auto_pagesize(text("Auto"), 1), 0);
    EXPECT_EQ(is_auto_pagesize(number(80), 1), 0);
    s_object *list = options({{"auto", logical(true)}});
    EXPECT_EQ(is_auto_pagesize(list, 1), 1);
    EXPECT_EQ(is_auto_pagesize(list, 0), 0);
    s_object *off = options({{"auto", logical(false)}});
    EXPECT_EQ(is_auto_pagesize(off, 1), 0);
}

}  // namespace
