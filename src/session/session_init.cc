// Session start-up: the command line, S_init (every module started in its
// fixed order), the options_record defaults and the options() worker.
//
// S_init runs once per process.  Until it sets the start-up state to 1 an
// error ends the session ("Terminating because of error in initialization").
#include "builtins/subscript.h"
#include "core/core_state.h"
#include "session/session_init.h"
#include "eval/call_back.h"
#include "ffi/load_table.h"

#include "builtins/components.h"
#include "builtins/na.h"
#include "classes/classes.h"
#include "core/evaluator.h"
#include "db/dbtable.h"
#include "db/dump_restore.h"
#include "db/frame_names.h"
#include "db/session.h"
#include "db/store_format.h"
#include "session/appmode.h"
#include "eval/argvalues.h"
#include "eval/assign.h"
#include "session/audit.h"
#include "eval/constants.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_state.h"
#include "session/events.h"
#include "eval/internal_symbol.h"
#include "eval/replace.h"
#include "session/session_end.h"
#include "session/session_neighbours.h"
#include "session/signals.h"
#include "session/task.h"
#include "session/threads.h"
#include "session/wiring.h"
#include "graphics/engine/device_hooks.h"
#include "graphics/plots/device_start.h"
#include "io/connections.h"
#include "io/frontend_io.h"
#include "io/sinks.h"
#include "io/standard_streams.h"
#include "io/streams.h"
#include "language/deparse.h"
#include "language/token_classes.h"
#include "core/process_wide.h"
#include "platform/posix.h"
#include "session/session_state.h"
#include "stats/models/models.h"
#include "storage/alloc.h"
#include "storage/check.h"
#include "storage/copy.h"
#include "storage/mmap.h"
#include "storage/names.h"
#include "storage/refcount.h"
#include "storage/storage_start.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool env_set(const char *name) {
    const char *v = std::getenv(name);
    return v && *v;
}

}  // namespace

namespace {

// The booting flag (BOOTING_S).  The database layer keeps its own copy
// (SetBootingFlag of db/search.h); set_booting sets both.
void set_booting(int flag) {
    session_st().booting = flag ? 1 : 0;
    SetBootingFlag(session_st().booting);
}

}  // namespace
long session_process_id() { return S_process.process_id; }

// ---- the command line --------------------------------------------------------------

extern "C" S_EXPORT int S_putenv(const char *text) {
    if (!text || !std::strchr(text, '=') || text[0] == '=') return 2;
    QvPutenv(text);
    return 0;
}

int process_command_line(command_args *args, char **argv, int argc, evaluator_record *) {
    const char *shome = std::getenv("SHOME");
    args->has_init = true;
    args->init_file = std::string(shome ? shome : "") + "/S.init";
    args->has_reload = false;
    args->reload_file.clear();
    args->argv = argv;
    args->argc = argc;
    set_program_name(argc > 0 && argv ? argv[0] : nullptr);
    int options = 0;
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        if (!word || !*word) continue;
        if (word[0] == '-') {
            options++;
            char letter = word[1];
            if (letter == 'i') {
                if (i + 1 < argc && argv[i + 1]) {
                    args->init_file = argv[++i];
                } else {
                    // No file named: nothing is run, rather than a null name.
                    args->has_init = false;
                    args->init_file.clear();
                    std::fputs("argument -i needs a file name: no initialization file run\n", stderr);
                }
            } else if (letter == 'r') {
                if (i + 1 < argc && argv[i + 1]) {
                    args->has_reload = true;
                    args->reload_file = argv[++i];
                }
            } else {
                std::fprintf(stderr, "argument %c being ignored\n", letter);
            }
        } else if (std::strchr(word, '=')) {
            S_putenv(word);
        }
    }
    return options;
}

void CmdArgsCleanup() {
    command_args &args = session_st().command_line;
    args.reload_file.clear();
    args.init_file.clear();
    args.has_reload = args.has_init = false;
}

extern "C" S_EXPORT s_object *s_program_args(void) {
    evaluator_record *ev = S_evaluator;
    const command_args &args = session_st().command_line;
    int n = args.argc > 0 ? args.argc : 0;
    s_object *value = alcvec(S_MODE_CHAR, n, ev);
    for (int i = 0; i < n; i++)
        value->value.String[i] = c_s_cpy(args.argv[i] ? args.argv[i] : "", ev);
    return value;
}

// ---- options ------------------------------------------------------------------------

int is_auto_pagesize(s_object *value, int check_component) {
    if (!value) return 0;
    if (value->length == 1 && value->mode == S_MODE_CHAR && value->value.String[0] &&
        std::strcmp(value->value.String[0], "auto") == 0)
        return 1;
    if (!check_component) return 0;
    bool recursive = value->mode == S_MODE_LIST || value->mode == S_MODE_STRUCTURE;
    if (!recursive) return 0;
    s_object *component = xact_comp(value, "auto", S_evaluator);
    if (!component || component->length < 1) return 0;
    if (component->mode == S_MODE_LGL || component->mode == S_MODE_INT)
        return component->value.Long[0] == 1;
    return 0;
}

namespace {

bool text_option(s_object *value, char *field, const char *name, evaluator_record *ev) {
    const char *text = value && value->length > 0 ? string_value(value, ev) : "";
    size_t n = std::strlen(text ? text : "");
    // The record's field holds 79 characters: a longer text is refused, not cut.
    if (n > 79) s_error(ev, "option \"%s\" of %ld characters is too long (at most 79)", name, static_cast<long>(n));
    std::memcpy(field, text ? text : "", n + 1);
    return true;
}

int32_t logical_option(s_object *value, evaluator_record *ev) { return logical_value(value, nullptr, ev); }
int32_t number_option(s_object *value, evaluator_record *ev) { return long_value(value, nullptr, ev); }

void apply_option(const char *name, s_object *value, evaluator_record *ev) {
    session_state &st = session_st();
    options_record *o = ev->options;
    auto is = [&](const char *n) { return std::strcmp(name, n) == 0; };
    switch (name[0]) {
        case 'a':
            if (is("audit")) o->audit = number_option(value, ev);
            else if (is("audit.size")) o->audit_size = number_option(value, ev);
            break;
        case 'c':
            if (is("continue")) text_option(value, o->continue_prompt, name, ev);
            else if (is("check")) o->check = number_option(value, ev);
            else if (is("compact")) o->compact = number_option(value, ev);
            else if (is("conflicts.ok")) o->conflicts_ok = number_option(value, ev);
            else if (is("core.dump")) o->core_dump = logical_option(value, ev);
            else if (is("completions")) o->completions = logical_option(value, ev);
            break;
        case 'd':
            if (is("digits")) o->digits = number_option(value, ev);
            break;
        case 'e':
            if (is("echo")) {
                int32_t v = logical_option(value, ev);
                if (v != o->echo) {
                    o->echo = v;
                    make_echo_connection(nullptr, echo_text(), ev);
                }
            } else if (is("error")) {
                o->error = value && value->length > 0 ? 1 : 0;
                st.error_option_line.clear();
                if (o->error && is_ui_app("v+gui"))
                    if (const char *t = deparse_call_text(value, 1, ev)) st.error_option_line = t;
            } else if (is("expressions")) {
                int32_t n = number_option(value, ev);
                if (n < 64)
                    s_error(ev, "suggested max. number of nested expressions (%ld) is too small (must be at least 64)",
                            static_cast<long>(n));
                o->expressions = n;
            }
            break;
        case 'f':
            if (is("free")) o->free = number_option(value, ev);
            break;
        case 'i':
            if (is("immediate")) {
                bool logical = value && value->length > 0 &&
                               (value->mode == S_MODE_LGL ||
                                (s_logical_class() && value->Class &&
                                 class_extends(value->Class, s_logical_class(), ev)));
                o->immediate = logical ? logical_option(value, ev) == 1 : 0;
                if (o->immediate) flush_data(0, ev);
            } else if (is("interrupt")) {
                ev->interrupt_set = value && value->length > 0 ? 1 : 0;
            } else if (is("interactive")) {
                ev->interactive = logical_option(value, ev);
            } else if (is("indentation")) {
                s_set_indent(value);
            }
            break;
        case 'k':
            if (is("keep")) {
                const char *t = value && value->length > 0 && value->mode == S_MODE_CHAR
                                    ? value->value.String[0]
                                    : nullptr;
                o->keep = t && std::strcmp(t, "function") == 0 ? 301 : t && std::strcmp(t, "any") == 0 ? 11 : 0;
                st.keep_option_text = value && value->length > 0 ? (t ? t : "") : "NULL";
            }
            break;
        case 'l':
            if (is("length")) {
                int32_t n = number_option(value, ev);
                if (is_auto_pagesize(value, 1)) n = static_cast<int32_t>(static_cast<uint32_t>(n) | 0x80000000u);
                o->length = n;
            }
            break;
        case 'm':
            if (is("memory")) {
                int32_t n = number_option(value, ev);
                int in_use = 0;
                mem_size(&in_use);
                if (n < in_use)
                    s_error(ev, "Can't set maximum memory to less than current memory (%ld)", static_cast<long>(in_use));
                o->memory = n;
            }
            break;
        case 'o':
            if (is("object.size")) {
                int32_t n = number_option(value, ev);
                if (n < 50000)
                    s_error(ev, "%ld is too small to be a sensible maximum object size; must be > 50k",
                            static_cast<long>(n));
                o->object_size = n;
            } else if (is("object.depth")) {
                o->object_depth = number_option(value, ev);
            }
            break;
        case 'p':
            if (is("prompt")) text_option(value, o->prompt, name, ev);
            break;
        case 's':
            if (is("scrap")) {
                if (st.scrap_from_env) {
                    s_warning(ev, "S_SCRAP is set, so leaving options(scrap) at %ld", static_cast<long>(o->scrap));
                } else {
                    o->scrap = number_option(value, ev);
                    o->scrap8 = o->scrap / 8;
                }
            } else if (is("show")) {
                o->show = logical_option(value, ev);
            }
            break;
        case 'v':
            if (is("verify")) o->verify = number_option(value, ev);
            else if (is("verbose")) set_s_verbose(logical_option(value, ev) == 1);
            break;
        case 'w':
            if (is("width")) {
                int32_t n = number_option(value, ev);
                if (is_auto_pagesize(value, 1)) n = static_cast<int32_t>(static_cast<uint32_t>(n) | 0x80000000u);
                o->width = n;
            } else if (is("warn")) {
                o->warn = number_option(value, ev);
            } else if (is("warning.expression")) {
                o->warning_expression = value && value->mode != S_MODE_NULL ? 1 : 0;
            }
            break;
        default:
            break;
    }
}

// Width and length may be given as "auto": the number read is then the
// current page size.
s_object *page_value(const char *name, s_object *value, evaluator_record *ev) {
    if (!is_auto_pagesize(value, 1)) return value;
    s_object *n = alcvec(S_MODE_INT, 1, ev);
    n->value.Long[0] = static_cast<int32_t>(SGUI_PageDim(name[0] == 'l', "stdout"));
    n->Class = nullptr;
    return n;
}

}  // namespace

void set_options_list(s_object *list, evaluator_record *ev) {
    session_state &st = session_st();
    if (!list || list->mode == S_MODE_NULL) return;
    long n = list->length;
    if (n == 0) return;
    for (long i = 0; i < n; i++) {
        s_object *v = list->value.tree[i];
        if (!v || !v->name || !*v->name) s_error(ev, "no options names supplied");
    }
    bool temporary = list->frame == nullptr;
    st.error_option_line.clear();
    st.keep_option_text.clear();
    bool had_error = false, had_keep = false;
    for (long i = 0; i < n; i++) {
        s_object *v = list->value.tree[i];
        if (temporary) set_precious(v, ev->cur_frame_obj, ev);
        const char *name = v->name;
        if (std::strcmp(name, "error") == 0) had_error = true;
        if (std::strcmp(name, "keep") == 0) had_keep = true;
        if (std::strcmp(name, "width") == 0 || std::strcmp(name, "length") == 0) {
            s_object *number = page_value(name, v, ev);
            if (number != v) {
                // Keep the automatic flag: the number comes from the page.
                apply_option(name, number, ev);
                int32_t *field = name[0] == 'w' ? &ev->options->width : &ev->options->length;
                *field = static_cast<int32_t>(static_cast<uint32_t>(*field) | 0x80000000u);
                continue;
            }
        }
        apply_option(name, v, ev);
    }
    if (is_ui_app("v+gui")) {
        const char *texts[2] = {had_error ? st.error_option_line.c_str() : nullptr,
                                had_keep ? st.keep_option_text.c_str() : nullptr};
        S_SendClientMessageVargs(CLIENT_OPTIONS_CHANGED, 3, reinterpret_cast<intptr_t>(ev->options),
                                 reinterpret_cast<intptr_t>(list), reinterpret_cast<intptr_t>(texts));
    }
}

extern "C" S_EXPORT s_object *s_set_options(s_object *list) {
    set_options_list(list, S_evaluator);
    return list;
}

void S_echo_string(const char *text) {
    evaluator_record *ev = S_evaluator;
    if (!ev || !ev->options || !ev->options->echo || !text) return;
    if (S_newio_stream *s = echo_target_stream()) {
        S_newio_fputs(text, s);
        S_newio_fflush(s);
    }
}

// ---- S_init --------------------------------------------------------------------------

namespace {

s_object *provisional_header(int32_t mode, evaluator_record *ev) {
    s_object *h = New_vector(ev);
    h->mode = mode;
    h->length = 0;
    h->frame = cons_frame;
    return h;
}

void boot_and_exit(evaluator_record *ev) {
    if (!ev->running) eval_init(ev);
    S_boot_restore(ev);
    S_newio_fputs("S datasets booted\n", S_newio_stderr);
    S_newio_fflush(S_newio_stderr);
    S_newio_fflush(S_newio_stdout);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

// A start-up step that evaluates S code runs as a task of its own; its
// error is reported and start-up goes on.
bool run_as_task(void (*step)(evaluator_record *), evaluator_record *ev) {
    try {
        recovering([&] {
            eval_init(ev);
            step(ev);
            close_task(0, ev);
        });
        return true;
    } catch (const s_restart_exception &e) {
        close_task(e.code ? e.code : 1, ev);
        return false;
    }
}

namespace {

// The first step of both start-ups: the upcall table, then the streams.
void start_layers() {
    wire_engine();
    S_newio_initialize();
}

void make_name_objects(evaluator_record *ev) {
    for (const char *name : {".Data", ".Dim", ".Dimnames", ".Names", ".Tsp", ".Label", "..."}) make_name(name, ev);
    init_o_names(64, ev);
}

// The middle of both start-ups, from the formats to the connection table.  A
// session also starts the compiled-code interface, makes the name objects,
// reloads a saved session's data and connections when asked to, builds the
// search list and the version objects; an engine alone (tests, benchmarks)
// has no databases and gives the classes what the database start-up would.
void start_objects(evaluator_record *ev, bool session) {
    make_formats();
    if (session) ld_init(ev);
    {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        classes_init(ev);
        if (session) make_name_objects(ev);
    }
    frames_init(ev);
    first_init_data(ev);
    bool reload = session && session_st().command_line.has_reload;
    if (reload) reload_data(ev);
    session_frames_init(ev);
    if (session) {
        init_search(ev);
        new_message_stream(ev);
        reset_builtin_classes(ev);
        s_object *options = finish_search_init(ev);
        if (options)
            set_options_list(options, ev);
        else if (!db_booting())
            s_warning(ev, "No default .Options vector");
    } else {
        reset_builtin_classes(ev);
    }
    set_alloc(1, ev);
    // The session's actions run last first: the temporary directory goes
    // after the graphics wrap-up, whose devices may still be writing there.
    add_exit(do_unlink_tempfiles, -2, ev);
    if (session) {
        device_init(ev);
        add_exit(gr_wrap, -2, ev);
        version2_init(ev);
    }
    connection_init(ev);
    if (reload) {
        reload_connections(ev);
        reload_sinks(ev);
    }
}

}  // namespace

extern "C" S_EXPORT void S_init(int argc, char **argv) {
    set_in_startup(1);
    start_layers();
    // A session's errors run the library's error action (an engine alone's do not).
    eval_st().error_action_on = true;
    process_command_line(&session_st().command_line, argv, argc, nullptr);
    {
        const char *silent = std::getenv("S_SILENT_STARTUP");
        set_silent_startup(silent && *silent && std::strcmp(silent, "0") != 0);
    }
    set_start_heap_size(QvSbrk(0));
    int heap_in_use = 0;
    mem_size(&heap_in_use);  // heap growth counts from here

    evaluator_record *ev = thread_init(nullptr, nullptr);
    S_evaluator = ev;
    mem_check_init();
    s_localHeap_init(1);
    S_process.process_id = static_cast<long>(QvGetpid());
    new_message_stream(ev);
    signal_init();
    mem_init();
    attach_standard_streams(ev);

    options_record *o = ev->options;
    set_default_options(o);
    o->check = env_set("S_DEBUG") ? 1 : 0;
    set_booting(env_set("BOOTING_S"));
    if (std::getenv("S_USE_ALLOC_PTR")) set_alloc_ptr_enabled(true);
    if (const char *scrap = std::getenv("S_SCRAP")) {
        session_st().scrap_from_env = true;
        long n = std::strtol(scrap, nullptr, 10);
        if (n >= 0) o->scrap = static_cast<int32_t>(n);
    }
    o->scrap8 = o->scrap / 8;
    if (std::getenv("S_NOAUDIT")) SetAuditLevel(-1);

    ev->session_frame = CONSTANT_FRAME;
    {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        if (!blt_in_NULL) blt_in_NULL = provisional_header(S_MODE_NULL, ev);
        if (!S_void) S_void = provisional_header(S_MODE_MISSING, ev);
    }

    if (!env_set("SHOME")) S_terminate("Shell variable SHOME not in environment");
    if (!env_set("HOME")) S_terminate("Shell variable HOME must be set to home directory");

    set_interact(ev);
    set_readers_served(true);
    start_objects(ev, true);
    init_interface(ev);
    clock_init();
    deparse_init(ev);
    set_alloc(1, ev);

    s_init_state = 1;
    set_in_startup(0);
    if (ev->running) close_task(0, ev);
    set_mode_classes(ev);

    if (session_st().booting) boot_and_exit(ev);
    // Both variables set leave the removable-character mode undecided: the
    // session starts and says so, as the error of a task of its own.
    if (env_set("S_REMOVABLE_CHAR") && env_set("S_NO_REMOVABLE_CHAR"))
        run_as_task([](evaluator_record *) { S_c_is_env_removable_char(nullptr); }, ev);
    if (!session_st().command_line.has_reload) run_as_task(set_groups_list, ev);
    S_InitEvaluatingCallback();
    ev->notify_state = 0;
    s_cached_objects_init();
}

void start_engine_alone(evaluator_record *ev, options_record *options) {
    start_layers();
    start_storage_alone(ev, options);
    ev->idle_tasks = 1;  // as in a session: a task is opened around an idle evaluation
    error_message_stream_init(ev);
    attach_standard_streams(ev);
    // Without databases everything until the session frames is made in the
    // constant frame.
    set_alloc(CONSTANT_FRAME, ev);
    start_objects(ev, false);
    s_init_state = 1;
    set_mode_classes(ev);
}

// TRUE once start-up is done.
extern "C" S_EXPORT s_object *s_c_initialized(void) { return s_init_state ? blt_in_TRUE : blt_in_FALSE; }
