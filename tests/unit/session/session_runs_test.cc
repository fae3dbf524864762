// Whole sessions, each in a process of its own, started as the console host
// starts them, with the start-up's outside world made to fail: homes and
// working folders missing or unwritable, damaged start-up files, a reload
// file that cannot be read, the audit file refused, the last commit
// failing.  Each case checks what the user sees (the messages and the exit
// status) and, where data was at stake, that the next session finds it.
#include "faults/call_faults.h"
#include "program_routines.h"

#include "core/core.h"
#include "db/db.h"
#include "io/io.h"
#include "session/entry.h"
#include "session/homes.h"
#include "storage/storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern "C" void Kelb_EndSession(void);

using call_faults::fail_call;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace {

// The installation home the build made, beside the unit tests' folder.
std::string build_home() {
    char exe[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    for (int up = 0; up < 3; up++) path = path.substr(0, path.find_last_of('/'));
    return path + "/home";
}

// The cases' folder.  A death test's child runs the test again up to its
// statement, so the folder's name travels in the environment: the child
// works in the folder the test made, and the test checks it afterwards.
struct run_dir {
    std::string path;
    std::string variable;
    bool owner = false;
    explicit run_dir(const char *tag) : variable(std::string("KELB_SESSION_RUN_") + tag) {
        if (const char *given = std::getenv(variable.c_str())) {
            path = given;
            return;
        }
        path = "/tmp/kelb-session-run-" + std::to_string(getpid()) + "-" + tag;
        std::system(("rm -rf '" + path + "'").c_str());
        mkdir(path.c_str(), 0755);
        setenv(variable.c_str(), path.c_str(), 1);
        owner = true;
    }
    ~run_dir() {
        if (!owner) return;
        std::system(("rm -rf '" + path + "'").c_str());
        unsetenv(variable.c_str());
    }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// One session as the console host runs it, in the child: standard input
// from the text, standard output joined to standard error (which the death
// test reads), the environment of a plain session with a project home of
// the case's own.  Ends the process with the session's status.
[[noreturn]] void run_session(const run_dir &dir, std::vector<std::string> words, const std::string &input,
                              const std::function<void()> &before = {}) {
    write_file(dir / "stdin.txt", input);
    int in = ::open((dir / "stdin.txt").c_str(), O_RDONLY);
    dup2(in, 0);
    close(in);
    dup2(2, 1);
    for (const char *name : {"S_PROJ", "S_WORK", "S_MYSWORK", "SHOME", "S_LOGFILE", "S_VERBOSE", "BOOTING_S",
                             "S_MEM_CHECK", "S_NOAUDIT", "S_SILENT_STARTUP", "S_DISPLAY_MODE", "S_INPUT_MODE"})
        unsetenv(name);
    setenv("S_HOME", build_home().c_str(), 1);
    setenv("S_PROJ", (dir / "proj").c_str(), 1);
    setenv("S_CWD", dir.path.c_str(), 1);
    setenv("S_TMPDIR", dir.path.c_str(), 1);
    setenv("HOME", dir.path.c_str(), 1);
    if (chdir(dir.path.c_str()) != 0) std::_Exit(90);
    session_test::register_program_routines();
    if (before) before();
    words.insert(words.begin(), "kelb");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int r = KelbWin32(static_cast<int>(words.size()), argv.data(), nullptr);
    if (r == 0) {
        std::fflush(nullptr);
        std::exit(1);
    }
    Kelb_EndSession();
    std::exit(0);
}

// The child of a death test starts afresh (the program run again), so that
// each session is the process's first.
class SessionRuns : public testing::Test {
  protected:
    void SetUp() override {
        style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, style); }
    std::string style;
};

// ---- start-up failures ---------------------------------------------------------------------

TEST_F(SessionRuns, StartUpFailuresSayWhyAndEndTheProcess) {
    run_dir dir("startup");
    const std::string home = build_home();
    std::string empty_home = dir / "nohome";
    mkdir(empty_home.c_str(), 0755);
    struct row {
        const char *name;
        std::vector<std::string> words;
        std::function<void()> before;
        int status;
        std::vector<std::string> seen;
    };
    const row rows[] = {
        {"no installation home anywhere", {},
         [] {
             unsetenv("S_HOME");
             // The search upwards from the program meets no installation.
             fail_call("access", "/library/main/.Data/__Objects", ENOENT);
         },
         1, {"Terminating S Session: Shell variable SHOME not in environment"}},
        {"home without its library", {},
         [empty_home] { setenv("S_HOME", empty_home.c_str(), 1); }, 1,
         {empty_home + " is not a valid SHOME", "(it has no library/main/.Data/__Objects"}},
        {"a chapter request", {"CHAPTER1"}, {}, 1, {"chapter requests need the chapter library"}},
        {"the users' folder cannot be made", {},
         [] {
             unsetenv("S_PROJ");
             fail_call("access", "/users", ENOENT);
             fail_call("mkdir", "/users", EACCES);
         },
         1, {home + "/users: Permission denied"}},
        {"the project home cannot be made", {"/BATCH", "none.S"},
         [] { fail_call("mkdir", "/proj", EACCES); }, 1,
         {"/proj does not exist, it is now created.", "/proj: Permission denied",
          "/proj/.Data\" can't be opened for writing (No such file or directory): the session is not started"}},
        {"the working data is read-only in a batch run", {"/BATCH", "none.S"},
         [] { fail_call("open", "/proj/.Data/___", EROFS); }, 1,
         {"Problem: the working data \"", "/proj/.Data\" can't be opened for writing (Read-only file system): "
                                          "the session is not started"}},
        {"a reload file that cannot be read", {"-r", dir / "no-such-reload"}, {}, 1,
         {"Terminating S Session: S invoked with a reload file, \"" + (dir / "no-such-reload") +
          "\", that can't be read"}},
        {"standard input closed", {"/BATCH", "none.S"}, [] { close(0); }, 1, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        testing::Matcher<const std::string &> seen = HasSubstr("");
        for (const std::string &text : r.seen) seen = AllOf(seen, HasSubstr(text));
        EXPECT_EXIT(run_session(dir, r.words, "", r.before), testing::ExitedWithCode(r.status), seen);
    }
}

// ---- the working data ------------------------------------------------------------------------

// Typed input goes on when the project's chapter cannot be written: the
// user is told once, and each assignment says it is not kept.
TEST_F(SessionRuns, ReadOnlyWorkingDataLetsATypedSessionGoOn) {
    run_dir dir("readonly");
    EXPECT_EXIT(run_session(dir, {}, "x <- 21\nx * 2\n", [] { fail_call("open", "/proj/.Data/___", EROFS); }),
                testing::ExitedWithCode(0),
                AllOf(HasSubstr("can't be opened for writing (Read-only file system): nothing assigned in this "
                                "session is kept"),
                      HasSubstr("[1] 42")));
    EXPECT_FALSE(exists(dir / "proj/.Data/x"));
}

// A damaged index of the working data is set aside; the objects are read
// from their own files and what the session assigns is there next time.
TEST_F(SessionRuns, ADamagedObjectsIndexIsSetAsideAndNothingIsLost) {
    run_dir dir("damaged");
    EXPECT_EXIT(run_session(dir, {}, "kept.value <- 17\n"), testing::ExitedWithCode(0), Not(HasSubstr("rror")));
    write_file(dir / "proj/.Data/__Objects", "this is no index of objects\n");
    EXPECT_EXIT(run_session(dir, {}, "kept.value + 1\nnew.value <- 5\n"), testing::ExitedWithCode(0),
                AllOf(HasSubstr("Warning: the \"__Objects\" index of the working data"), HasSubstr("was damaged"),
                      HasSubstr("[1] 18")));
    EXPECT_EXIT(run_session(dir, {}, "kept.value + new.value\n"), testing::ExitedWithCode(0), HasSubstr("[1] 22"));
}

// ---- the start-up file, batch files and the session's end -----------------------------------

// A case of a session run: its words, its exit status, the texts it shows.
struct run_case {
    const char *name;
    std::vector<std::string> words;
    int status;
    std::vector<std::string> seen;
    const char *input = "";
};

// Output that shows every text of the case and matches base.
testing::Matcher<const std::string &> shows(const run_case &r, testing::Matcher<const std::string &> base) {
    for (const std::string &text : r.seen) base = AllOf(base, HasSubstr(text));
    return base;
}

// Whether a reload file (__D<pid>) is left where a session puts one.
bool reload_file_left(const run_dir &dir) {
    for (const char *place : {"", "proj/", "proj/.Data/"}) {
        std::string found = std::string("ls ") + dir.path + "/" + place + " 2>/dev/null | grep -c '^__D' >/dev/null";
        if (std::system(found.c_str()) == 0) return true;
    }
    return false;
}

TEST_F(SessionRuns, StartUpFilesAndBatchFilesThatFail) {
    run_dir dir("batch");
    write_file(dir / "bad-init.S", "stop(\"the init file fails\")\n");
    write_file(dir / "fails.S", "cat(\"before\\n\")\nstop(\"the batch file fails\")\ncat(\"after\\n\")\n");
    write_file(dir / "good.S", "cat(\"good file ran\\n\")\n");
    const run_case rows[] = {
        {"an init file's error is reported and the run goes on", {"-i", dir / "bad-init.S", "/BATCH", "good.S"}, 0,
         {"Error during initialization (file \"" + (dir / "bad-init.S") + "\")", "the init file fails",
          "good file ran"}},
        {"a missing init file is skipped", {"-i", dir / "no-init.S", "/BATCH", "good.S"}, 0, {"good file ran"}},
        {"a working folder that cannot be entered is told, the run goes on",
         {"S_CWD=" + (dir / "no-such-folder"), "/BATCH", "good.S"}, 0,
         {dir / "no-such-folder" + ": No such file or directory", "good file ran"}},
        {"an unreadable batch file fails the run, the next still runs", {"/BATCH", "missing.S", "/BATCH", "good.S"}, 1,
         {"Cannot read file \"" + (dir / "missing.S") + "\": No such file or directory", "good file ran"}},
        {"a failing batch file fails the run", {"/BATCH", "fails.S", "/BATCH", "good.S"}, 1,
         {"before", "the batch file fails", "Task of batch file \"" + (dir / "fails.S") + "\" failed",
          "good file ran"}},
        // Typed: a batch file's quit only ends its own task.
        {"quit ends a session with its status", {}, 3, {"quitting"},
         "cat(\"quitting\\n\")\nq(3)\ncat(\"not reached\\n\")\n"},
    };
    for (const run_case &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EXIT(run_session(dir, r.words, r.input), testing::ExitedWithCode(r.status),
                    shows(r, Not(HasSubstr("not reached"))));
    }
}

// The audit file refused: a warning, and the session goes on.
TEST_F(SessionRuns, AnAuditFileThatCannotBeOpenedIsAWarning) {
    run_dir dir("audit");
    EXPECT_EXIT(run_session(dir, {}, "audit(\"" + (dir / "refused.audit") + "\")\ncat(\"still here\\n\")\n",
                            [] { fail_call("open", "refused.audit", EACCES); }),
                testing::ExitedWithCode(0),
                AllOf(HasSubstr("Cannot open audit file (\"" + (dir / "refused.audit") + "\")"), HasSubstr("[1] F"),
                      HasSubstr("still here")));
    EXPECT_FALSE(exists(dir / "refused.audit"));
}

// Without a directory for output files and without S_TMPDIR the session
// cannot write its scratch files: it ends at start-up and says so.
TEST_F(SessionRuns, NoPlaceForOutputFilesEndsTheStartUp) {
    run_dir dir("swork");
    EXPECT_EXIT(run_session(dir, {}, "1\n",
                            [] {
                                unsetenv("S_TMPDIR");
                                fail_call("open", "/proj/.Data/___", EROFS);
                            }),
                testing::ExitedWithCode(1),
                HasSubstr("Terminating S Session: $S_TMPDIR is not defined -- old Vexal script?"));
}

// A commit that fails is told, with its object's name, and fails the run;
// the next session does not find what was not kept.
TEST_F(SessionRuns, ACommitThatFailsIsToldAndNotTakenForDone) {
    run_dir dir("commit");
    write_file(dir / "assign.S", "kept <- 1:3\ncat(\"assigned\\n\")\n");
    const std::string refused = "Could not commit assignment of \"kept\"";
    EXPECT_EXIT(run_session(dir, {"/BATCH", "assign.S"}, "", [] { fail_call("rename", "/proj/.Data/", EIO); }),
                testing::ExitedWithCode(1), AllOf(HasSubstr("assigned"), HasSubstr(refused)));
    // The session's end: what the wrap-up function assigns cannot be kept.
    EXPECT_EXIT(run_session(dir, {}, ".Last <- function() at.end <<- 7\nq()\n",
                            [] { fail_call("rename", "at.end", EIO); }),
                testing::ExitedWithCode(1),
                AllOf(HasSubstr("Could not commit assignment of \"at.end\""),
                      HasSubstr("Terminating S Session: Error in wrapup expression")));
    EXPECT_EXIT(run_session(dir, {}, "exists(\"kept\")\nexists(\"at.end\")\nexists(\".Last\")\n"),
                testing::ExitedWithCode(0), HasSubstr("[1] F\n[1] F\n[1] T\n"));
}

// A reload asked for while the session starts: the session's state goes
// into the reload file and the program is started again on it (here the
// console host), which reads the file, removes it and takes the typed input
// on.  When the program cannot be started again the session ends, saying
// so, keeping what it assigned, and the file is not left behind.
TEST_F(SessionRuns, AReloadStartsTheProgramAgainOnItsFile) {
    run_dir dir("reload");
    const std::string host = build_home().substr(0, build_home().size() - 5) + "/host/kelb";
    auto reload_asked = [host](bool starts) {
        return [host, starts] {
            s_switches.reload_requested = 1;
            if (starts) call_faults::redirect_exec("/proc/self/exe", host.c_str());
            else fail_call("execv", "/proc/self/exe", ENOEXEC);
        };
    };
    EXPECT_EXIT(run_session(dir, {}, "reloaded <- 5\nreloaded * 2\n", reload_asked(true)), testing::ExitedWithCode(0),
                HasSubstr("[1] 10"));
    EXPECT_EXIT(run_session(dir, {}, "1\n", reload_asked(false)), testing::ExitedWithCode(1),
                HasSubstr("Terminating S Session: internal error: failed to reload \"kelb\""));
    EXPECT_FALSE(reload_file_left(dir));
    // What the session assigned before is kept when it ends so.
    EXPECT_EXIT(run_session(dir, {}, "kept.before <- 6\n.C(\"kelb_test_ask_for_reload\")\n\"not reached\"\n",
                            [] { fail_call("execv", "/proc/self/exe", ENOEXEC); }),
                testing::ExitedWithCode(1),
                AllOf(HasSubstr("failed to reload \"kelb\""), Not(HasSubstr("not reached"))));
    EXPECT_EXIT(run_session(dir, {}, "kept.before * 2\n"), testing::ExitedWithCode(0), HasSubstr("[1] 12"));
    EXPECT_FALSE(reload_file_left(dir));
}

}  // namespace

// Called by the scripts (.C): a reload as the memory limit asks for it,
// the same on a disk that takes files of the size given only, and the disk
// free again (before the process ends, whose own files may be large).
extern "C" void kelb_test_ask_for_reload() { s_switches.reload_requested = 1; }
// Turns on the messages to the front end (attaching, detaching ...).
extern "C" void kelb_test_tell_the_front_end() {
    int32_t on = 1;
    S_NotificationState(nullptr, &on);
}
extern "C" void kelb_test_reload_on_a_full_disk(int *bytes) {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(*bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    s_switches.reload_requested = 1;
}
extern "C" void kelb_test_free_the_disk() {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

namespace {

// A reload file that cannot be written (the disk full: a file size limit
// that the reload file passes and the session's small files do not) is
// removed, and the session goes on in its own process without the reload,
// keeping what it is given and its options: a large file (many names), the
// smallest, and one that cannot be made.
TEST_F(SessionRuns, AReloadThatCannotBeWrittenLeavesNoFileAndTheSessionGoesOn) {
    const struct {
        const char *tag;
        int names;  // assigned before the reload is asked for
        int limit;  // the file size limit then, in bytes
        int open_error = 0;  // of the file's creation
    } cases[] = {{"many", 1000, 2048}, {"few", 0, 1024}, {"refused", 0, 1 << 30, EACCES}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        run_dir dir((std::string("reload-full-") + c.tag).c_str());
        std::string input = c.names ? "for (i in 1:" + std::to_string(c.names) +
                                          ") assign(paste(\"v\", i, sep = \"\"), i, where = 1)\n"
                                    : "";
        input += "options(digits = 3)\n.C(\"kelb_test_reload_on_a_full_disk\", as.integer(" + std::to_string(c.limit) +
                                  "))\n.C(\"kelb_test_free_the_disk\")\nkept.after <- 5\nkept.after * 2\npi\n";
        EXPECT_EXIT(run_session(dir, {}, input,
                                [&c] {
                                    if (c.open_error) fail_call("open", "/__D", c.open_error);
                                    fail_call("execv", "/proc/self/exe", ENOEXEC);
                                }),
                    testing::ExitedWithCode(0),
                    AllOf(HasSubstr("not done: the reload file \""), HasSubstr("[1] 10\n[1] 3.14\n"),
                          Not(HasSubstr("failed to reload")), Not(HasSubstr("Problem"))));
        EXPECT_FALSE(reload_file_left(dir));
        EXPECT_EXIT(run_session(dir, {}, "kept.after\n"), testing::ExitedWithCode(0), HasSubstr("[1] 5"));
    }
}

// A reload asked for in a batch file waits for the file's end; the new
// process runs the files left, and a failure before the reload still fails
// the run.  After the last file there is nothing to reload for.
TEST_F(SessionRuns, ABatchRunReloadsBetweenItsFiles) {
    run_dir dir("reload-batch");
    const std::string host = build_home().substr(0, build_home().size() - 5) + "/host/kelb";
    write_file(dir / "asks.S", ".C(\"kelb_test_ask_for_reload\")\nbefore.reload <- 3\ncat(\"first file done\\n\")\n");
    write_file(dir / "fails.S", "stop(\"this file fails\")\n");
    // The routine is the test program's: the new process (the console host) has none.
    write_file(dir / "after.S", "cat(\"after the reload:\", before.reload * 2, is.loaded(\"kelb_test_ask_for_reload\"), \"\\n\")\n");
    const run_case rows[] = {
        {"the files left run in the new process", {"/BATCH", "asks.S", "/BATCH", "after.S"}, 0,
         {"first file done", "after the reload: 6 F"}},
        {"a failure before the reload fails the run",
         {"/BATCH", "fails.S", "/BATCH", "asks.S", "/BATCH", "after.S"}, 1,
         {"this file fails", "first file done", "after the reload: 6 F"}},
        {"the last file asks: no reload", {"/BATCH", "asks.S"}, 0, {"first file done"}},
    };
    for (const run_case &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EXIT(run_session(dir, r.words, "", [host] { call_faults::redirect_exec("/proc/self/exe", host.c_str()); }),
                    testing::ExitedWithCode(r.status), shows(r, Not(HasSubstr("failed to reload"))));
        EXPECT_FALSE(reload_file_left(dir));
    }
}

}  // namespace

namespace {

// A front end that stops the second detach it is told of: with an error,
// or with an interrupt found at that safe point.
enum class detach_stop { error, interrupt };
detach_stop stopping_detach = detach_stop::error;
int detaches_told = 0;

int32_t stop_the_second_detach(int32_t code, int32_t, intptr_t *) {
    if (code != NOTIFY_DETACHED || ++detaches_told != 2) return 0;
    if (stopping_detach == detach_stop::error) s_error(S_evaluator, "the front end stops the detach");
    std::raise(SIGINT);
    check_signals(S_evaluator);
    return 0;
}

// A reload that fails after the data frames began to go (the file written
// on a full disk, an error or an interrupt while they are detached) leaves
// the session as it was: each data frame in its place on the search list
// with its objects, found by its name, and the options as they were set.
TEST_F(SessionRuns, AReloadThatFailsMidwayLeavesTheDataFramesAndTheOptions) {
    // Two data frames with a list between them; the options set.
    const std::string input =
        "options(digits = 4, kept.option = \"mine\")\n"
        "later <- list(b = c(4.5, 5.5))\nclass(later) <- \"data.frame\"\n"
        "invisible(.Internal(attach(later, 2, \"later.frame\", 0), \"S_database\", T, 0))\n"
        "invisible(.Internal(attach(list(plain = 1), 2, \"plain\", 0), \"S_database\", T, 0))\n"
        "early <- list(a = 1:3)\nclass(early) <- \"data.frame\"\n"
        "invisible(.Internal(attach(early, 2, \"early.frame\", 0), \"S_database\", T, 0))\n"
        "invisible(.C(\"kelb_test_tell_the_front_end\"))\n"
        "invisible(.C(\"kelb_test_ask_for_reload\"))\n"
        "search()[2:4]\na + b[1]\nplain\n"
        "options(\"digits\")[[1]]\noptions(\"kept.option\")[[1]]\npi\n"
        "detach(\"early.frame\")\nsearch()[2:3]\n";
    // What the lines after the reload show: the search list, objects of
    // both frames, the options, and the first frame detached by its name.
    const std::string after = "[1] \"early.frame\" \"plain\"       \"later.frame\"\n"
                              "[1] 5.5 6.5 7.5\n[1] 1\n[1] 4\n[1] \"mine\"\n[1] 3.142\n"
                              "[1] \"plain\"       \"later.frame\"\n";
    const struct {
        const char *name;
        std::function<void()> fault;
        std::string seen;  // just before what the lines show
    } cases[] = {
        {"the file cannot be written", [] { fail_call("pwrite", "/__D", ENOSPC); },
         "can't be written (Can't write object codes (flushing data)\n\tMaybe out of file space?)\n"},
        {"an error in the second detach",
         [] {
             stopping_detach = detach_stop::error;
             S_RegisterClientHandlers(stop_the_second_detach, nullptr);
         },
         "can't be written (the front end stops the detach)\n"},
        {"an interrupt in the second detach",
         [] {
             stopping_detach = detach_stop::interrupt;
             S_RegisterClientHandlers(stop_the_second_detach, nullptr);
         },
         "not done: interrupted\nInterrupt\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run_dir dir("reload-midway");
        EXPECT_EXIT(run_session(dir, {}, input,
                                [&c] {
                                    c.fault();
                                    fail_call("execv", "/proc/self/exe", ENOEXEC);
                                }),
                    testing::ExitedWithCode(0), AllOf(HasSubstr(c.seen + after), Not(HasSubstr("Problem"))));
        EXPECT_FALSE(reload_file_left(dir));
    }
}

}  // namespace
