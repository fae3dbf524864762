// Application modes, the interactive states, the session log, the audit
// file, the storage trace and the small name helpers.
#include "engine_fixture.h"
#include "classes/classes.h"
#include "core/core.h"
#include "session/appmode.h"
#include "io/io.h"
#include "session/audit.h"
#include "eval/eval.h"
#include "session/events.h"
#include "saved_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode variables are read again once the old value is back.
struct saved_mode_env : saved_env {
    using saved_env::saved_env;
    ~saved_mode_env() {
        restore();
        S_get_mode_envars();
    }
};

void set_or_unset(const char *name, const char *value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
    S_get_mode_envars();
}

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct scratch_file {
    std::string path;
    scratch_file() {
        char t[] = "/tmp/kelb-log-XXXXXX";
        int fd = mkstemp(t);
        close(fd);
        path = t;
        unlink(t);
    }
    ~scratch_file() { unlink(path.c_str()); }
};

// ---- modes ---------------------------------------------------------------------------------

TEST(SessionModes, DisplayAndInputModes) {
    saved_mode_env d("S_DISPLAY_MODE"), i("S_INPUT_MODE");
    struct row {
        const char *display, *input;
        int display_console, input_console, ui_any, ui_gui, display_null, input_null;
    } rows[] = {
        {nullptr, nullptr, 1, 1, 0, 0, 1, 1},
        {"console", nullptr, 1, 1, 0, 0, 0, 1},
        {"V+GUI", nullptr, 0, 0, 1, 1, 0, 1},
        {"other", "console", 0, 1, 1, 0, 0, 0},
    };
    for (const row &r : rows) {
        set_or_unset("S_DISPLAY_MODE", r.display);
        set_or_unset("S_INPUT_MODE", r.input);
        std::string label = std::string(r.display ? r.display : "unset") + "/" + (r.input ? r.input : "unset");
        EXPECT_EQ(is_console_app(0), r.display_console) << label;
        EXPECT_EQ(is_console_app(1), r.input_console) << label;
        EXPECT_EQ(is_ui_app("any"), r.ui_any) << label;
        EXPECT_EQ(is_ui_app("v+gui"), r.ui_gui) << label;
        EXPECT_EQ(is_nullmode_app(0), r.display_null) << label;
        EXPECT_EQ(is_nullmode_app(1), r.input_null) << label;
    }
}

TEST(SessionModes, ModesAreReadAgainOnlyWhenAsked) {
    saved_mode_env d("S_DISPLAY_MODE");
    set_or_unset("S_DISPLAY_MODE", nullptr);
    EXPECT_EQ(which_ui_app(), nullptr);
    setenv("S_DISPLAY_MODE", "v+gui", 1);
    EXPECT_EQ(which_ui_app(), nullptr);
    S_get_mode_envars();
    ASSERT_NE(which_ui_app(), nullptr);
    EXPECT_STREQ(which_ui_app(), "v+gui");
}

class SessionInteractive : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved = ev->interactive;
        int keep = -1;
        gui_interactive_set(&keep);
        saved_gui = keep;
    }
    void TearDown() override {
        ev->interactive = saved;
        int g = saved_gui;
        gui_interactive_set(&g);
        EngineTest::TearDown();
    }
    void states(const char *text) {
        char *texts[1] = {const_cast<char *>(text)};
        int n = 1;
        set_interactive_states(texts, &n);
        EXPECT_EQ(n, 0);
    }
    int saved = 0, saved_gui = 0;
};

TEST_F(SessionInteractive, KeyedAndPlainStates) {
    states("cur:no,gui:yes");
    EXPECT_EQ(ev->interactive, 0);
    EXPECT_EQ(gui_interactive_override(), 1);
    int flag = 0;
    interactive(&flag, ev);
    EXPECT_EQ(flag, 1);

    states("c:yes g:no");
    EXPECT_EQ(ev->interactive, 1);
    EXPECT_EQ(gui_interactive_override(), 0);

    states("no");
    EXPECT_EQ(ev->interactive, 0);
    EXPECT_EQ(gui_interactive_override(), 0);
    interactive(&flag, ev);
    EXPECT_EQ(flag, 0);

    states("current:yes;other:yes");
    EXPECT_EQ(ev->interactive, 0);
}

TEST_F(SessionInteractive, SInteractiveReturnsThePrevious) {
    ev->interactive = 0;
    s_object *t = alcvec(S_MODE_LGL, 1, ev);
    t->value.Long[0] = 1;
    EXPECT_EQ(s_interactive(t), blt_in_FALSE);
    EXPECT_EQ(ev->interactive, 1);
    s_object *na = alcvec(S_MODE_LGL, 1, ev);
    na->value.Long[0] = S_NA_WORD;
    EXPECT_EQ(s_interactive(na), blt_in_TRUE);
    EXPECT_EQ(ev->interactive, 1);
}

TEST(SessionModes, FloatingPointControlWord) {
    unsigned word = 0, mask = 0;
    S_control_floating_point(&word, &mask);
    EXPECT_EQ(word, S_FP_CONTROL_WORD);
    unsigned unmask = 0, bit = 0x08;  // divide by zero
    S_control_floating_point(&unmask, &bit);
    EXPECT_EQ(unmask, S_FP_CONTROL_WORD & ~0x08u);
    EXPECT_EQ(S_init_floating_point(), 1);
    EXPECT_EQ(S_init_floating_point(), 0);
}

// ---- the session log -------------------------------------------------------------------------

TEST(SessionLog, LinesEndWithOneNewline) {
    saved_mode_env l("S_LOGFILE");
    scratch_file f;
    setenv("S_LOGFILE", f.path.c_str(), 1);
    S_write_log_line("Note", "first");
    S_write_log_line("Time", "second\n");
    S_write_log_line("Quit", "");
    EXPECT_EQ(slurp(f.path), "   Note: first\n   Time: second\n   Quit: \n");
}

TEST(SessionLog, VerboseWithoutLogFileWritesStandardOutput) {
    kelb_test::start_engine();
    saved_mode_env l("S_LOGFILE");
    unsetenv("S_LOGFILE");
    set_s_verbose(1);
    testing::internal::CaptureStdout();
    S_write_log_line("Start", "here");
    std::fflush(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    set_s_verbose(0);
    EXPECT_EQ(out, "  Start: here\n");
}

TEST(SessionLog, OutputFileNotes) {
    saved_mode_env l("S_LOGFILE");
    scratch_file log, made;
    setenv("S_LOGFILE", log.path.c_str(), 1);
    {
        std::ofstream out(made.path);
        out << "12345";
    }
    char resolved[4096];
    ASSERT_NE(realpath(made.path.c_str(), resolved), nullptr);
    S_log_output_file("postscript", made.path.c_str());
    S_log_output_file("pdf", "/nonexistent/dir/x.pdf");
    EXPECT_EQ(slurp(log.path), std::string("   Note: Created postscript output file \"") + resolved +
                                   "\" (5 bytes)\n   Note: Failed to create pdf output file \"/nonexistent/dir/x.pdf\"\n");
}

TEST(SessionLog, BasenameAndProgramName) {
    struct row {
        const char *path, *suffix, *base;
    } rows[] = {{"/a/b/c.S", ".S", "c"},  {"/a/b/", nullptr, "b"}, {"c.S", ".S", "c"},
                {"x/.S", ".S", ""},     {"D:/", nullptr, "D:/"}, {"a\\b\\c", nullptr, "c"}};
    for (const row &r : rows) {
        std::string buffer = r.path;
        EXPECT_STREQ(S_basename(buffer.data(), r.suffix), r.base) << r.path;
    }
    saved_mode_env p("S_PROG_NAME");
    unsetenv("S_PROG_NAME");
    EXPECT_STREQ(S_get_prog_name(), "Vexal");
    setenv("S_PROG_NAME", "/usr/local/bin/Splus", 1);
    EXPECT_STREQ(S_get_prog_name(), "Splus");
}

// ---- the audit file ---------------------------------------------------------------------------

class SessionAudit : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_level = ev->options->audit;
        saved_size = ev->options->audit_size;
    }
    void TearDown() override {
        audit_end_session(0, 0);
        audit_stream = nullptr;
        ev->options->audit = saved_level;
        ev->options->audit_size = saved_size;
        EngineTest::TearDown();
    }
    s_object *name(const std::string &path) {
        s_object *x = alcvec(S_MODE_CHAR, 1, ev);
        x->value.String[0] = const_cast<char *>(c_s_cpy(path.c_str(), ev));
        return x;
    }
    int32_t saved_level = 0, saved_size = 0;
};

TEST_F(SessionAudit, OffMeansNoFile) {
    scratch_file f;
    SetAuditLevel(-1);
    EXPECT_EQ(s_set_audit(name(f.path)), blt_in_FALSE);
    EXPECT_NE(access(f.path.c_str(), F_OK), 0);
}

TEST_F(SessionAudit, FileIsPrivateAndHasTheSessionLines) {
    scratch_file f;
    SetAuditLevel(0);
    ASSERT_EQ(s_set_audit(name(f.path)), blt_in_TRUE);
    struct stat st {};
    ASSERT_EQ(stat(f.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    char *stamp = const_cast<char *>("checkpoint");
    stamp_audit(&stamp);
    audit_end_session(1234, 99);
    std::string text = slurp(f.path);
    EXPECT_EQ(text.rfind("#~New session: Version: S Tue Jul 20 14:46:24 2004, Time: ", 0), 0u) << text;
    EXPECT_NE(text.find("\n#~stamp checkpoint\n#~End session: Time: 1234; Process: 99\n"), std::string::npos)
        << text;
}

// The switchboard hands out the audit file's connection while it is open,
// and the echo connection only while echo is on.
TEST_F(SessionAudit, ConnectionOfTheOpenFile) {
    connection_init(ev);
    auto standard = [&](long index) {
        ev->internal_index = index;
        s_object *r = S_pipe(nullptr, alcvec(S_MODE_LIST, 0, ev), ev);
        ev->internal_index = 0;
        return r;
    };
    EXPECT_EQ(standard(103), blt_in_NULL);
    scratch_file f;
    SetAuditLevel(0);
    ASSERT_EQ(s_set_audit(name(f.path)), blt_in_TRUE);
    s_object *con = standard(104);
    ASSERT_EQ(con->mode, S_MODE_LIST);
    ASSERT_EQ(con->value.tree[0]->mode, S_MODE_CHAR);
    EXPECT_EQ(std::string(con->value.tree[0]->value.String[0]), f.path);
    EXPECT_STREQ(con->Class->name, "file");
    audit_end_session(0, 0);
    EXPECT_EQ(standard(104), blt_in_NULL);
}

TEST_F(SessionAudit, LongFileWarnsWhenOpened) {
    scratch_file f;
    {
        std::ofstream out(f.path);
        out << std::string(100, 'x');
    }
    SetAuditLevel(0);
    ev->options->audit_size = 50;
    int32_t warn = ev->options->warn;
    ev->options->warn = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s_set_audit(name(f.path)), blt_in_TRUE);
    give_queued_warnings(ev);  // as the evaluator does when a built-in returns
    S_newio_fflush(S_newio_stderr);
    std::string err = testing::internal::GetCapturedStderr();
    ev->options->warn = warn;
    EXPECT_NE(err.find("Audit file is 100 characters long."), std::string::npos) << err;
}

TEST(SessionClock, ClockHasFiveSecondsCounts) {
    evaluator_record *ev = kelb_test::start_engine();
    clock_init();
    s_object *t = S_clock(nullptr, nullptr, ev);
    ASSERT_EQ(t->mode, S_MODE_DOUBLE);
    ASSERT_EQ(t->length, 5);
    for (int i = 0; i < 5; i++) EXPECT_GE(t->value.Double[i], 0.0);
    EXPECT_GE(proc_time(), 0.0);
    s_object *now = S_ctime_time();
    ASSERT_EQ(now->length, 1);
    std::string text = now->value.String[0];
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
