// The session as a front end and its user reach it beside the console host:
// the settings and helpers a front end calls, a graphical front end's
// answers (through its registered message handler), the event loop's
// refusals, tasks run inside tasks, the session log and the storage trace,
// and the signal table's settings from the environment.
#include "../io/capture.h"
#include "faults/call_faults.h"
#include "engine_fixture.h"
#include "saved_env.h"

#include "core/core.h"
#include "eval/eval.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "session/appmode.h"
#include "session/audit.h"
#include "session/entry.h"
#include "session/events.h"
#include "session/session_init.h"
#include "session/session_state.h"
#include "session/signals.h"
#include "session/task.h"
#include "storage/storage.h"
#include "core/evaluator.h"
#include "eval/eval_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using io_test::capture_stream;

namespace {

std::string file_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string scratch_name(const char *tag) {
    return "/tmp/kelb-front-end-" + std::to_string(getpid()) + "-" + tag;
}

class FrontEnd : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_err = ev->stderr_stream;
        ev->stderr_stream = err.stream;
    }
    void TearDown() override {
        ev->stderr_stream = saved_err;
        S_RegisterClientHandlers(nullptr, nullptr);
        EngineTest::TearDown();
    }
    s_object *text(const char *t) {
        s_object *x = alcvec(S_MODE_CHAR, 1, ev);
        x->value.String[0] = c_s_cpy(t, ev);
        return x;
    }
    s_object *number(double v) {
        s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
        x->value.Double[0] = v;
        return x;
    }
    s_object *numbers(std::vector<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.Double[i] = v[i];
        return x;
    }
    long run(const char *source) { return do_task(parse_text(source, ev), ev); }
    static double as_number(const s_object *x) {
        if (!x || x->length < 1) return -1;
        if (x->mode == S_MODE_DOUBLE) return x->value.Double[0];
        return x->mode == S_MODE_INT || x->mode == S_MODE_LGL ? x->value.Long[0] : -1;
    }
    capture_stream err;
    S_newio_stream *saved_err = nullptr;
};

// ---- a front end's settings and helpers ---------------------------------------------------

TEST_F(FrontEnd, SettingsComeBackAsSet) {
    saved_env silent("S_SILENT_STARTUP");
    QvSetSilentStartup(1);
    EXPECT_STREQ(std::getenv("S_SILENT_STARTUP"), "Shh");
    QvSetSilentStartup(0);
    EXPECT_EQ(std::getenv("S_SILENT_STARTUP"), nullptr);
    for (int flag : {0, 1}) {
        EXPECT_EQ(QvSetEventLoopFlag(flag), flag);
        EXPECT_EQ(QvGetEventLoopFlag(), flag);
        EXPECT_EQ(QvSetAuditFlag(flag), flag);
        EXPECT_EQ(QvGetAuditFlag(), flag);
    }
    int status[3] = {-1, -1, -1};
    EXPECT_EQ(QvGetStdioConsoleStatus(status), 2);
    EXPECT_EQ(status[0] + status[1] + status[2], 3);

    std::vector<std::string> saved = QvDllSearchList();
    const char *names[] = {"first.so", "second.so", nullptr};
    Kelb_DllSearchList_Set(names);
    Kelb_DllSearchList_Add("third.so");
    Kelb_DllSearchList_Remove("first.so");
    std::vector<std::string> now = QvDllSearchList();
    EXPECT_EQ(now, (std::vector<std::string>{"second.so", "third.so"}));
    Kelb_DllSearchList_RemoveAll();
    EXPECT_TRUE(QvDllSearchList().empty());
    std::vector<const char *> back;
    for (const std::string &s : saved) back.push_back(s.c_str());
    back.push_back(nullptr);
    Kelb_DllSearchList_Set(back.data());
}

TEST_F(FrontEnd, ArgumentVectorsAndPipes) {
    char a[] = "a", b[] = "b", c[] = "c";
    char *in[] = {a, b, c};
    struct row {
        int count, capacity, kept;
    } rows[] = {{3, 0, 0}, {3, 1, 0}, {3, 3, 2}, {3, 8, 3}, {-1, 4, 0}};
    for (const row &r : rows) {
        char *out[8];
        out[0] = a;
        EXPECT_EQ(QvInitArgs(r.count, in, r.capacity, r.capacity ? out : nullptr), r.kept) << r.capacity;
        if (r.capacity) {
            EXPECT_EQ(out[r.kept], nullptr);
        }
    }
    char *grown[4] = {a, nullptr, nullptr, nullptr};
    int n = 1;
    QvAddArg(&n, grown, b);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(grown[1], b);
    EXPECT_EQ(grown[2], nullptr);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "piped", 5), 5);
    char buffer[16] = {};
    EXPECT_EQ(KelbReadFromPipe(ends[0], buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "piped");
    close(ends[0]);
    close(ends[1]);
}

// Standard output routed to a descriptor reaches it; a descriptor that is
// not open is refused and output stays where it was.
TEST_F(FrontEnd, TextOutputRouting) {
    std::string path = scratch_name("routed");
    int target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    int saved_out = dup(1), saved_error = dup(2);
    EXPECT_EQ(QvSetupTextOutputRouting(target, target), 1);
    std::fputs("to the routed file\n", stdout);
    std::fflush(stdout);
    EXPECT_EQ(QvSetupTextOutputRouting(987, 0), 0);
    EXPECT_EQ(QvSetupTextOutputRouting(0, 987), 0);
    dup2(saved_out, 1);
    dup2(saved_error, 2);
    close(saved_out);
    close(saved_error);
    close(target);
    EXPECT_EQ(file_text(path), "to the routed file\n");
    unlink(path.c_str());
}

// A text run as a task: its value is kept; its error is reported with the text.
TEST_F(FrontEnd, TextsRunAsTasks) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(QvSyncParseEval("3 +"), 1);
    S_newio_fflush(S_newio_stderr);
    std::string said = testing::internal::GetCapturedStderr() + err.take();
    EXPECT_NE(said.find("Error during initialization (file \"3 +\")"), std::string::npos) << said;
}

// ---- a graphical front end ----------------------------------------------------------------

struct client {
    static std::vector<int> codes;
    static int32_t busy_reply;
    static int32_t answer(int32_t code, int32_t, intptr_t *words) {
        codes.push_back(code);
        if (code == CLIENT_BUSY) *reinterpret_cast<int32_t *>(words[0]) = busy_reply;
        if (code == CLIENT_APP_NAME) *reinterpret_cast<const char **>(words[1]) = "Front";
        return code == 506 || code == 505 ? 1 : 0;
    }
};
std::vector<int> client::codes;
int32_t client::busy_reply = 0;

TEST_F(FrontEnd, AGraphicalFrontEndIsAskedAndAnswers) {
    saved_env display("S_DISPLAY_MODE"), input("S_INPUT_MODE");
    setenv("S_DISPLAY_MODE", "v+gui", 1);
    unsetenv("S_INPUT_MODE");
    S_get_mode_envars();
    client::codes.clear();
    S_RegisterClientHandlers(client::answer, nullptr);
    int zero = 0, one = 1, result = -1;
    S_is_console_app(&zero, &result);
    EXPECT_EQ(result, 0);
    char gui[] = "V+GUI";
    char *name = gui;
    S_is_ui_app(&name, &result);
    EXPECT_EQ(result, 1);
    S_is_nullmode_app(&zero, &result);
    EXPECT_EQ(result, 0);
    S_is_nullmode_app(&one, &result);
    EXPECT_EQ(result, 1);
    char *which = nullptr;
    S_which_ui_app(&which);
    EXPECT_STREQ(which, "v+gui");
    char *app = nullptr;
    S_get_appname(&one, &app);
    EXPECT_STREQ(app, "Front");
    S_gui_must_queue(&one, &zero, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SGUI_isinstartupcode(1), 1);
    EXPECT_EQ(SGUI_isinmainmenu(3), 1);

    // The keep-alive callback: installed once; a busy reply of -4 is a user interrupt.
    S_SetWhileEvaluatingCallback(nullptr);
    S_InitEvaluatingCallback();
    S_SetWhileEvaluatingCallback(+[] {});
    testing::internal::CaptureStderr();
    S_InitEvaluatingCallback();
    S_newio_fflush(S_newio_stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: S_InitEvaluatingCallback found previous callback registered.\n");
    SetCallbackFrequency(1);
    client::busy_reply = -1;
    S_EvaluatingCallback();
    EXPECT_EQ(err.take(), "Unexpected error received during client window message processing.\n");
    client::busy_reply = -4;
    EXPECT_EQ(kelb_test::error_of(ev, [] { S_EvaluatingCallback(); }), "User interrupt requested.");
    client::busy_reply = 0;
    S_SetWhileEvaluatingCallback(nullptr);

    // The audit file's name is told to the front end even with auditing off.
    ev->options->audit = -1;
    EXPECT_EQ(s_set_audit(text(scratch_name("gui-audit").c_str())), blt_in_FALSE);
    EXPECT_NE(std::find(client::codes.begin(), client::codes.end(), CLIENT_AUDIT_CHANGED), client::codes.end());
    ev->options->audit = 0;
    S_get_mode_envars();
}

TEST_F(FrontEnd, HostQueries) {
    double ratio = 0.5;
    S_set_compact_time_ratio(&ratio);
    EXPECT_EQ(ratio, 0.1);
    S_set_compact_time_ratio(&ratio);
    EXPECT_EQ(ratio, 0.5);
    int frequency = 5;
    S_SetCallbackFrequency(&frequency);
    EXPECT_EQ(frequency, 20);
    char routine[] = "DGEMM   ";
    int parameter = 3;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { XERBLA_(routine, &parameter, 8); }),
              " ** On entry to DGEMM  parameter number  3 had an illegal value");
}

// ---- the event loop ------------------------------------------------------------------------

TEST_F(FrontEnd, ReaderAndMonitorRefusals) {
    struct row {
        const char *what;
        std::function<void()> call;
        const char *message;
    } rows[] = {
        {"a missing tag", [&] { drop_s_reader(number(std::nan(""))); },
         "numeric argument is not a positive integer, can't be a reader tag"},
        {"a negative tag", [&] { drop_s_reader(number(-2)); },
         "numeric argument is not a positive integer, can't be a reader tag"},
        {"neither tag nor connection", [&] { drop_s_reader(text("stdin")); },
         "can't interpret argument as index or as connection"},
        {"a monitor reset outside its task", [&] { s_reset_monitor(blt_in_NULL); }, "No valid monitor to reset"},
        {"a negative wait", [&] { s_set_monitor(number(-1), text("f"), blt_in_NULL); },
         "Negative waiting time (-1) meaningless"},
        {"three numbers to sleep", [&] { s_c_sleep(numbers({1, 2, 3})); },
         "should give 1 number (seconds), or 2 (seconds, microseconds): got 3"},
        {"a missing sleep", [&] { s_c_sleep(numbers({std::nan("")})); }, "missing values not allowed"},
        {"a negative sleep", [&] { s_c_sleep(numbers({0, -1})); }, "negative values not allowed"},
        {"a negative timeout", [&] {
             double t = -1;
             set_event_timeout(&t, ev);
         },
         "event timeout negative (-1)"},
    };
    for (const row &r : rows) EXPECT_EQ(kelb_test::error_of(ev, r.call), r.message) << r.what;
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { drop_s_reader(number(99)); }),
              "99 not a current tag for a task reader");
    s_object *none = get_s_reader(number(5));
    for (int j = 0; j < 3; j++) EXPECT_EQ(none->value.tree[j], blt_in_NULL);
    EXPECT_EQ(s_sub_event_monitor(blt_in_TRUE), blt_in_FALSE);
    EXPECT_EQ(s_sub_event_monitor(blt_in_FALSE), blt_in_TRUE);
    EXPECT_EQ(s_no_quit(blt_in_NULL), blt_in_FALSE);
}

// Dropping every monitor runs each one's end expression.
TEST_F(FrontEnd, DroppingAllMonitorsRunsTheirEnds) {
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);  // an event remains after the monitors go
    s_set_monitor(number(50), text("f"), parse_text("late.end <- 50", ev));
    s_set_monitor(number(10), text("f"), parse_text("early.end <- 10", ev));
    s_object *count = s_drop_monitor(number(0));
    EXPECT_EQ(count->value.Long[0], 2);
    EXPECT_EQ(monitor_count(), 0);
    for (const char *name : {"late.end", "early.end"}) {
        ASSERT_EQ(run(name), 0) << name;
        EXPECT_GT(as_number(ev->last_value), 0) << name;
    }
}

// ---- tasks inside tasks, the error action, the log --------------------------------------------

TEST_F(FrontEnd, ASubEvaluationKeepsAndShowsItsValue) {
    ASSERT_EQ(run("show <- function(x) shown <<- x"), 0);
    eval_init(ev);
    s_object *value = do_sub_eval(parse_text("42", ev), 1, ev);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(as_number(value), 42);
    EXPECT_EQ(as_number(do_sub_eval(parse_text("quiet <- 1", ev), 1, ev)), 1);
    EXPECT_EQ(do_sub_eval(parse_text("", ev), 1, ev), S_void);
    eval_close(0, ev);
    ASSERT_EQ(run("shown"), 0);
    EXPECT_EQ(as_number(ev->last_value), 42) << "the value was shown, the assignment not";
    EXPECT_EQ(kelb_test::warning_of(ev, [] { Default_pgm(nullptr, nullptr); }),
              "Setting .Program is obsolete (the default program will be executed automatically)");
}

// With an error action in the library the report goes to it (the message
// without its newline, and the code), in the task (the evaluator's own) or,
// for an error while no task runs, as a task (the session's, at the point
// that caught the error); without one the report is printed as it is.
TEST_F(FrontEnd, TheErrorActionTakesTheReport) {
    auto idle_error = [&](const char *message) {
        scoped_value<bool> on(eval_st().error_action_on, true);
        idle_error_point point;
        EXPECT_THROW(recovering([&] { s_error(ev, "%s", message); }), s_restart_exception);
        take_idle_error(ev);
        EXPECT_EQ(error_nesting(), 0);
    };
    auto reported = [&] {
        EXPECT_EQ(run("reported"), 0);
        return ev->last_value && ev->last_value->mode == S_MODE_CHAR ? std::string(ev->last_value->value.String[0])
                                                                      : std::string("<none>");
    };
    ASSERT_EQ(run("doErrorAction <- function(message, action) reported <<- message"), 0);
    struct drop_action {
        evaluator_record *ev;
        ~drop_action() { do_task(parse_text("doErrorAction <- NULL", ev), ev); }
    } drop{ev};
    eval_init(ev);
    run_error_action("handed over\n", 1, ev);
    EXPECT_EQ(ev->message_consumed, 1);
    eval_close(0, ev);
    EXPECT_EQ(reported(), "handed over");
    err.take();
    idle_error("as a task");
    EXPECT_EQ(reported(), "Problem: as a task");
    EXPECT_EQ(err.take(), "") << "the action took the report";
    ASSERT_EQ(run("doErrorAction <- NULL"), 0);
    run_error_action("no action now", 1, ev);
    EXPECT_EQ(ev->message_consumed, 0) << "without the action the report is printed as it is";
    idle_error("no action while idle");
    EXPECT_EQ(err.take(), "Problem: no action while idle\n");
}

TEST_F(FrontEnd, TheLogHasTheStartAndTheTasks) {
    saved_env logfile("S_LOGFILE"), fresh("S_LOGFILE_NEW"), in("S_BATCH_INPUT"), out("S_BATCH_OUTPUT"),
        home("SHOME");
    std::string path = scratch_name("log");
    {
        std::ofstream old(path);
        old << "an old line\n";
    }
    setenv("S_LOGFILE", path.c_str(), 1);
    setenv("S_LOGFILE_NEW", "yes", 1);
    setenv("S_BATCH_INPUT", "in.S", 1);
    setenv("S_BATCH_OUTPUT", "out.txt", 1);
    setenv("SHOME", "/", 1);
    S_log_start();
    S_log_eval_time(7, "succeeded");
    S_log_eval_time(-1, "failed");
    std::string log = file_text(path);
    unlink(path.c_str());
    EXPECT_EQ(log.find("an old line"), std::string::npos);
    for (const char *part : {"VEXAL 6.2J for WIN386 started at", "User=", "VEXAL is installed in directory /",
                             "Input file is in.S", "Output file is out.txt", "Task #7 succeeded (Seconds = ",
                             "Task failed (Seconds = "})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
}

// The storage trace starts with the frames' lines; a command is refused in
// an optimised build, a file that cannot be made gives no trace.
TEST_F(FrontEnd, TheStorageTrace) {
    saved_env check("S_MEM_CHECK");
    std::string path = scratch_name("trace");
    setenv("S_MEM_CHECK", path.c_str(), 1);
    mem_check_init();
    ASSERT_NE(mem_check_stream(), nullptr);
    mem_check_close();
    EXPECT_EQ(file_text(path), "#~frame 0 1 Session Frame\n#~frame -1 1 Old S\n#~frame -2 1 Permanent\n"
                               "#~time 0.00 0.00\n");
    unlink(path.c_str());
    {
        call_faults::fault_scope faults;
        call_faults::fail_call("fopen", path.c_str(), EACCES);
        mem_check_init();
        EXPECT_EQ(mem_check_stream(), nullptr);
    }
#ifdef NDEBUG
    setenv("S_MEM_CHECK", "|cat", 1);
    testing::internal::CaptureStderr();
    mem_check_init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "S_MEM_CHECK: a command runs only in a debug build; no storage trace\n");
    EXPECT_EQ(mem_check_stream(), nullptr);
#endif
}

// ---- signal settings from the environment -----------------------------------------------

TEST_F(FrontEnd, SignalSettingsFromTheEnvironment) {
    saved_env alarm("S_CATCH_SIGALRM"), java("S_IGNORE_JAVA_SIGNALS");
    // The table is the process's: the other tests find it as it was.
    struct table_guard {
        signal_row rows[signal_rows];
        table_guard() { std::memcpy(rows, S_process.signal_table, sizeof rows); }
        ~table_guard() { std::memcpy(S_process.signal_table, rows, sizeof rows); }
    } table;
    setenv("S_CATCH_SIGALRM", "yes", 1);
    unsetenv("S_IGNORE_JAVA_SIGNALS");
    signal_init();
    EXPECT_EQ(signal_action(SIGALRM), SIG_ACT_ERROR);
    signal_initCleanup();
    unsetenv("S_CATCH_SIGALRM");
    setenv("S_IGNORE_JAVA_SIGNALS", "yes", 1);
    signal_init();
    for (int s : {SIGILL, SIGSEGV, SIGALRM}) EXPECT_EQ(signal_action(s), SIG_ACT_IGNORE) << s;
    signal_initCleanup();
    setenv("S_IGNORE_JAVA_SIGNALS", "sometimes", 1);
    testing::internal::CaptureStdout();
    signal_init();
    S_newio_fflush(S_newio_stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "S_IGNORE_JAVA_SIGNALS=sometimes : ignored because only valid value is 'yes' or unset\n");
    // A disposition changed behind the session's back is caught again as a task starts.
    std::signal(SIGUSR1, SIG_DFL);
    signal_reassert();
    struct sigaction now {};
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_TRUE(now.sa_flags & SA_SIGINFO);
    signal_initCleanup();
}

}  // namespace

namespace {

// ---- the ends of readers, tasks and the loop --------------------------------------------

// A reader whose input ends is dropped: its end expression runs, or the
// user is told the connection closed.
TEST_F(FrontEnd, AReaderWhoseInputEndsIsDroppedAndSaysSo) {
    std::string path = scratch_name("reader");
    { std::ofstream(path) << ""; }
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);  // standard input keeps the loop alive
    for (bool with_end : {true, false}) {
        s_connection *c = open_path_connection(path.c_str(), "file", "r", 1, ev);
        ASSERT_NE(c, nullptr);
        set_reader(c, nullptr, with_end ? parse_text("reader.ended <- 1", ev) : nullptr, nullptr, ev);
        long readers = reader_count();
        do_reader_task(nullptr, c, nullptr, ev);
        EXPECT_EQ(reader_count(), readers - 1);
        if (with_end) {
            EXPECT_EQ(run("reader.ended"), 0);
            EXPECT_EQ(as_number(ev->last_value), 1);
        } else {
            EXPECT_EQ(err.take(), "Reader connection \"" + path + "\" closed\n");
        }
    }
    unlink(path.c_str());
}

// A start-up step's error ends that step's task only.
TEST_F(FrontEnd, AStartUpStepThatFailsEndsItsOwnTask) {
    EXPECT_FALSE(run_as_task([](evaluator_record *e) { s_error(e, "the step fails"); }, ev));
    EXPECT_EQ(ev->running, 0);
    EXPECT_TRUE(run_as_task([](evaluator_record *) {}, ev));
    // A message that grew the error buffer leaves it at its first size for the next task.
    set_error_buf_length(4000, ev);
    EXPECT_EQ(run("1"), 0);
    EXPECT_EQ(ev->error_buf_length, 256u);
}

// The end of standard input ends the session from the loop, with the
// status of the last quit.
TEST_F(FrontEnd, TheEndOfStandardInputEndsTheSession) {
    EXPECT_EXIT(
        {
            stop_code = 6;
            int null = ::open("/dev/null", O_RDONLY);
            dup2(null, 0);
            setup_standard_events(ev);
            QvLocalWhile();
        },
        testing::ExitedWithCode(6), "");
}

// A signal that ends the session, recorded when no evaluator runs, ends
// it at the next safe point; one that is only an error is dropped.
TEST_F(FrontEnd, SignalsWithoutAnEvaluator) {
    S_evaluator = nullptr;
    S_process.pending_signal = SIGINT;
    process_signal(nullptr);
    EXPECT_EQ(S_process.pending_signal, 0);
    S_evaluator = ev;
    EXPECT_EXIT(
        {
            S_evaluator = nullptr;
            S_process.pending_signal = SIGHUP;
            process_signal(nullptr);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "Terminating S Session: Signal: hangup signal");
    EXPECT_EXIT(fabort_(), testing::ExitedWithCode(1), "Terminating S Session: serious problem in SV2 code");
}

}  // namespace
