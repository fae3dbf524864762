// Session start-up: the command line, S_init with its fixed order
// of module start-ups, the option defaults and the worker of options() that
// copies option values from S into the options_record.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/session_init.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include "core/core.h"
#include "session/session.h"

#include <string>

struct evaluator_record;
struct options_record;

// The command line of the process.
struct command_args {
    bool has_reload = false;  // "-r" named a reload file
    std::string reload_file;
    bool has_init = false;    // an init file is to be run ("-i" last: none)
    std::string init_file;
    char **argv = nullptr;    // as given to S_init
    int argc = 0;
};

// The number of words that began with '-'.
int process_command_line(command_args *args, char **argv, int argc, evaluator_record *ev);
void CmdArgsCleanup();
// Runs one step that may evaluate S code as a task of its own; its error
// ends that task only (false).
bool run_as_task(void (*step)(evaluator_record *), evaluator_record *ev);



// Applies a named list of option values.
void set_options_list(s_object *list, evaluator_record *ev);
int is_auto_pagesize(s_object *value, int check_component);
void S_echo_string(const char *text);

// The process id taken at start-up.
long session_process_id();

extern "C" {
S_EXPORT int S_putenv(const char *text);
S_EXPORT s_object *s_program_args(void);
S_EXPORT s_object *s_set_options(s_object *list);
// .Internal: the default .Options, from the options table.
S_EXPORT s_object *s_default_options(s_object *call, s_object *args, evaluator_record *ev);
}
