// The process-wide objects named in core/process_wide.h, defined here and
// nowhere else.
#include "core/process_wide.h"

volatile sig_atomic_t pending_signal = 0;
volatile sig_atomic_t signal_count = 0;
volatile sig_atomic_t term_signals = 0;

void (*signal_processor)(evaluator_record *ev) = nullptr;
int interrupt_deferred = 0;

// Linux numbers differ from the table's: 17 is SIGCHLD here.
signal_row signal_table[signal_rows] = {
    {"Signal: no signal 0", SIG_ACT_TERMINATE, 0},
    {"Signal: hangup", SIG_ACT_TERMINATE, SIGHUP},
    {"Interrupt", SIG_ACT_ERROR, SIGINT},
    {"Signal: quit", SIG_ACT_TERMINATE, SIGQUIT},
    {"Signal: illegal instruction", SIG_ACT_TERMINATE, SIGILL},
    {"Signal: trace trap", SIG_ACT_TERMINATE, SIGTRAP},
    {"Signal: iot", SIG_ACT_TERMINATE, SIGABRT},
    {"Signal: emt instr.", SIG_ACT_TERMINATE, 0},
    {"Signal: floating point exception", SIG_ACT_ERROR, SIGFPE},
    {"Signal: kill", SIG_ACT_ERROR, SIGKILL},
    {"Signal: bus error", SIG_ACT_TERMINATE, SIGBUS},
    {"Signal: bad address", SIG_ACT_TERMINATE, SIGSEGV},
    {"Signal: bad system call", SIG_ACT_TERMINATE, SIGSYS},
    {"Signal: pipe error", SIG_ACT_ERROR, SIGPIPE},
    {"Signal: alarm clock", SIG_ACT_IGNORE, SIGALRM},
    {"Signal: software signal", SIG_ACT_ERROR, SIGTERM},
    {"Signal: code 16", SIG_ACT_ERROR, SIGUSR1},
    {"Signal: code 17", SIG_ACT_ERROR, SIGUSR2},
    {"Signal: code 18", SIG_ACT_CLIENT, SIGCHLD},  // a child's exit is never an S error
    {"Signal: code 19", SIG_ACT_TERMINATE, SIGPWR},
};
saved_disposition saved_dispositions[signal_rows + 1];
int saved_disposition_count = 0;

alignas(16) char fault_stack[fault_stack_size];
bool fault_stack_set = false;

long process_id = 0;
long process_start_heap = 0;
