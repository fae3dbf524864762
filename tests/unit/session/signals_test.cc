// Signals: only recorded by the handler, acted on at safe points; mapped
// by signal name; a child's exit is never an S error; faults end at once.
#include "../io/capture.h"

#include "engine_fixture.h"
#include "eval/eval.h"
#include "session/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using io_test::capture_stream;
using io_test::hand_frames;

namespace {

class SignalsTest : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_err = ev->stderr_stream;
        ev->stderr_stream = err.stream;
        stop_code = 0;
        signal_init();
    }
    void TearDown() override {
        signal_initCleanup();
        ev->stderr_stream = saved_err;
        stop_code = 0;
        EngineTest::TearDown();
    }
    capture_stream err;
    S_newio_stream *saved_err = nullptr;
};

}  // namespace

TEST_F(SignalsTest, TableRowsFollowSignalNames) {
    EXPECT_STREQ(signal_message(SIGINT), "Interrupt");
    EXPECT_EQ(signal_action(SIGINT), SIG_ACT_ERROR);
    EXPECT_STREQ(signal_message(SIGSEGV), "Signal: bad address");
    EXPECT_STREQ(signal_message(SIGPIPE), "Signal: pipe error");
    EXPECT_EQ(signal_action(SIGALRM), SIG_ACT_IGNORE);
    EXPECT_STREQ(signal_message(SIGCHLD), "Signal: code 18");
    EXPECT_NE(signal_action(SIGCHLD), SIG_ACT_ERROR);
}

TEST_F(SignalsTest, InterruptBecomesAnErrorAtTheNextSafePoint) {
    hand_frames frames(ev, 2, {"", "loop"});
    std::raise(SIGINT);
    EXPECT_EQ(S_process.pending_signal, SIGINT) << "the handler only records it";
    int steps = 0;
    try {
        // A safe point below the evaluator raises it; the evaluator's
        // recovery acts on it.
        recovering([&] {
            for (;; steps++) {
                check_signals(ev);
                if (steps > 1000) break;
            }
        });
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &e) {
        EXPECT_EQ(e.target_frame, 0);
        EXPECT_EQ(e.code, SIGINT);
    }
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(S_process.pending_signal, 0);
    EXPECT_EQ(stop_code, SIGINT);
    EXPECT_EQ(err.take(), "Interrupt\n");
    EXPECT_EQ(error_nesting(), 0);
}

// A safe point met while another exception unwinds (a guard's clean-up)
// raises nothing: a second exception would end the process.  The signal
// waits for the next safe point, and the evaluator's own acts on it in place.
TEST_F(SignalsTest, ASafePointDuringUnwindingLeavesTheSignalPending) {
    hand_frames frames(ev, 2, {"", "loop"});
    struct checks_when_left {
        evaluator_record *ev;
        ~checks_when_left() { check_signals(ev); }
    };
    try {
        checks_when_left guard{ev};
        std::raise(SIGINT);
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(S_process.pending_signal, SIGINT);
    try {
        eval_check_signals(ev);
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &e) {
        EXPECT_EQ(e.code, SIGINT);
    }
    EXPECT_EQ(S_process.pending_signal, 0);
    EXPECT_EQ(err.take(), "Interrupt\n");
}

// Without the session's handler in place (an engine alone) a recorded
// signal is left alone, and one the table ignores is dropped unraised.
TEST_F(SignalsTest, SignalsNobodyActsOn) {
    hand_frames frames(ev, 2);
    signal_initCleanup();
    S_process.pending_signal = SIGINT;
    EXPECT_NO_THROW(check_signals(ev));
    EXPECT_EQ(S_process.pending_signal, SIGINT);
    S_process.pending_signal = 0;
    signal_init();
    S_process.pending_signal = SIGALRM;
    EXPECT_NO_THROW(check_signals(ev));
    EXPECT_EQ(S_process.pending_signal, 0);
    EXPECT_EQ(err.take(), "");
}

TEST_F(SignalsTest, AChildExitingCausesNoError) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(S_process.pending_signal, 0);
    hand_frames frames(ev, 1);
    EXPECT_NO_THROW(check_signals(ev));
}

TEST_F(SignalsTest, QuitWithARestartFrameActsAsAnInterrupt) {
    hand_frames frames(ev, 3);
    ev->restart_frame = 2;
    S_process.pending_signal = SIGQUIT;
    try {
        process_signal(ev);
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &e) {
        EXPECT_EQ(e.target_frame, 0) << "the restart was cancelled";
        EXPECT_EQ(e.code, SIGINT);
    }
    EXPECT_EQ(err.take(), "Quit: restart cancelled\nInterrupt\n");
}

TEST_F(SignalsTest, HangupEndsTheSession) {
    int one = 1;
    EXPECT_EXIT(
        {
            send_self(&one);
            process_signal(ev);
        },
        ::testing::ExitedWithCode(1), "Terminating S Session: Signal: hangup signal");
}

TEST_F(SignalsTest, AFaultEndsTheProcessAtOnce) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer handles faults itself";
#endif
    EXPECT_EXIT(
        {
            volatile int *nowhere = nullptr;
            *nowhere = 1;
        },
        ::testing::ExitedWithCode(1), "Terminating S Session: Signal: bad address signal");
}

TEST_F(SignalsTest, TerminationEndsAnIdleSessionAtOnce) {
    EXPECT_EXIT(
        {
            ev->running = 0;
            std::raise(SIGTERM);
            process_signal(ev);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "Terminating S Session: Signal: software signal signal");
}

TEST_F(SignalsTest, SecondTerminationInATaskEndsTheSessionAfterTheTask) {
    EXPECT_EXIT(
        {
            {
                hand_frames frames(ev, 2);
                std::raise(SIGTERM);
                try {
                    process_signal(ev);
                } catch (const s_restart_exception &e) {
                    if (e.code != SIGTERM) std::_Exit(4);
                }
                end_session_if_signalled(ev);  // the first is an error of the task only
                ev->restart_frame = 2;         // a restart that caught it
                std::raise(SIGTERM);
                try {
                    process_signal(ev);
                    std::_Exit(5);
                } catch (const s_restart_exception &e) {
                    if (e.target_frame != 0) std::_Exit(6);  // not to the restart frame
                }
            }
            end_session_if_signalled(ev);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "Terminating S Session: Signal: software signal signal");
}

// The set-up catches the signals of the table and ignores SIGXFSZ; its
// clean-up gives every disposition back as it found it.
TEST_F(SignalsTest, CleanUpGivesBackTheDispositions) {
    signal_initCleanup();
    auto handler_of = [](int native) {
        struct sigaction now {};
        sigaction(native, nullptr, &now);
        return (now.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(now.sa_sigaction)
                                            : reinterpret_cast<void *>(now.sa_handler);
    };
    const int natives[] = {SIGTERM, SIGUSR1, SIGSEGV, SIGXFSZ};
    void *before[4];
    for (int i = 0; i < 4; i++) before[i] = handler_of(natives[i]);
    signal_init();
    EXPECT_EQ(handler_of(SIGXFSZ), reinterpret_cast<void *>(SIG_IGN));
    EXPECT_EQ(handler_of(SIGTERM), handler_of(SIGSEGV)) << "one handler for the table";
    EXPECT_NE(handler_of(SIGTERM), before[0]);
    signal_initCleanup();
    for (int i = 0; i < 4; i++) EXPECT_EQ(handler_of(natives[i]), before[i]) << natives[i];
    signal_init();
}
