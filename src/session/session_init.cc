// Session start-up: the command line, S_init (every module started in its
// fixed order), the options_record defaults and the options() worker.
//
// S_init runs once per process.  Until it sets the start-up state to 1 an
// error ends the session ("Terminating because of error in initialization").
#include "builtins/builtins.h"
#include "core/core.h"
#include "session/session_init.h"
#include "eval/eval.h"
#include "ffi/ffi.h"

#include "classes/classes.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "session/appmode.h"
#include "session/audit.h"
#include "eval/eval_state.h"
#include "session/events.h"
#include "session/session_end.h"
#include "session/session_neighbours.h"
#include "session/signals.h"
#include "session/task.h"
#include "session/threads.h"
#include "session/wiring.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "stats/models/models.h"
#include "storage/storage.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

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

// The record's code of a "keep" text: what is kept of the objects read
// from databases.
constexpr int32_t keep_code(std::string_view text) {
    return text == "function" ? 301 : text == "any" ? 11 : 0;
}

// ---- The options whose setting does more than store a value.

void echo_option(s_object *value, evaluator_record *ev) {
    options_record *o = ev->options;
    int32_t v = logical_option(value, ev);
    if (v == o->echo) return;
    o->echo = v;
    make_echo_connection(nullptr, echo_text(), ev);
}

void error_option(s_object *value, evaluator_record *ev) {
    session_state &st = session_st();
    options_record *o = ev->options;
    o->error = value && value->length > 0 ? 1 : 0;
    st.error_option_line.clear();
    if (o->error && is_ui_app("v+gui"))
        if (const char *t = deparse_call_text(value, 1, ev)) st.error_option_line = t;
}

void immediate_option(s_object *value, evaluator_record *ev) {
    options_record *o = ev->options;
    bool logical = value && value->length > 0 &&
                   (value->mode == S_MODE_LGL ||
                    (s_logical_class() && value->Class && class_extends(value->Class, s_logical_class(), ev)));
    o->immediate = logical ? logical_option(value, ev) == 1 : 0;
    if (o->immediate) flush_data(0, ev);
}

void interrupt_option(s_object *value, evaluator_record *ev) {
    ev->interrupt_set = value && value->length > 0 ? 1 : 0;
}

void interactive_option(s_object *value, evaluator_record *ev) { ev->interactive = logical_option(value, ev); }

void indentation_option(s_object *value, evaluator_record *) { s_set_indent(value); }

void keep_option(s_object *value, evaluator_record *ev) {
    const char *t = value && value->length > 0 && value->mode == S_MODE_CHAR ? value->value.String[0] : nullptr;
    ev->options->keep = t ? keep_code(t) : 0;
    session_st().keep_option_text = value && value->length > 0 ? (t ? t : "") : "NULL";
}

void memory_option(s_object *value, evaluator_record *ev) {
    int32_t n = number_option(value, ev);
    int in_use = 0;
    mem_size(&in_use);
    if (n < in_use)
        s_error(ev, "Can't set maximum memory to less than current memory (%ld)", static_cast<long>(in_use));
    ev->options->memory = n;
}

void scrap_option(s_object *value, evaluator_record *ev) {
    options_record *o = ev->options;
    if (session_st().scrap_from_env) {
        s_warning(ev, "S_SCRAP is set, so leaving options(scrap) at %ld", static_cast<long>(o->scrap));
        return;
    }
    o->scrap = number_option(value, ev);
    o->scrap8 = o->scrap / 8;
}

void verbose_option(s_object *value, evaluator_record *ev) { set_s_verbose(logical_option(value, ev) == 1); }

void warning_expression_option(s_object *value, evaluator_record *ev) {
    ev->options->warning_expression = value && value->mode != S_MODE_NULL ? 1 : 0;
}

// ---- The options table.

// How a row reads its value into the record.
enum class option_reader : uint8_t {
    number,   // a number (long_value)
    logical,  // a logical (logical_value)
    text,     // a prompt: at most 79 characters
    page,     // a number, or "auto": the page's size with the top bit set
    action,   // the row's own function does the whole work
    none,     // kept by the S side only
};

// The kind of a row's value in the default .Options.
enum option_start : uint8_t { no_start, start_number, start_logical, start_texts };

constexpr const char *default_prompt[] = {"> "};
constexpr const char *default_continue[] = {"+ "};
constexpr const char *default_keep[] = {"function"};
constexpr const char *default_contrasts[] = {"contr.helmert", "contr.poly"};
static_assert(keep_code(default_keep[0]) == option_default::keep);

constexpr int32_t no_bound = INT32_MIN;

// One option: its name, how it is read and into which field of the record,
// its value in the default .Options, the function of an action row, and
// the smallest number taken with the refusal's text (given the number).
struct option_row {
    const char *name;
    option_reader reader;
    ptrdiff_t field;  // offset in options_record, or -1
    option_start start;
    int32_t number;   // the start of a number or logical
    std::span<const char *const> texts;
    void (*action)(s_object *value, evaluator_record *ev) = nullptr;
    int32_t at_least = no_bound;
    const char *too_small = nullptr;
};

#define KELB_OPTION(f) static_cast<ptrdiff_t>(offsetof(options_record, f))

using enum option_reader;

// In the order of the default .Options, which options() keeps; the options
// without a start value follow.  A name not listed is ignored.
constexpr option_row option_table[] = {
    {"prompt", text, KELB_OPTION(prompt), start_texts, 0, default_prompt},
    {"continue", text, KELB_OPTION(continue_prompt), start_texts, 0, default_continue},
    {"width", page, KELB_OPTION(width), start_number, option_default::width, {}},
    {"length", page, KELB_OPTION(length), start_number, option_default::length, {}},
    {"keep", action, -1, start_texts, 0, default_keep, keep_option},
    {"digits", number, KELB_OPTION(digits), start_number, option_default::digits, {}},
    {"echo", action, -1, start_logical, 0, {}, echo_option},
    {"show", logical, KELB_OPTION(show), start_logical, option_default::show, {}},
    {"check", number, KELB_OPTION(check), start_number, 0, {}},
    {"warn", number, KELB_OPTION(warn), start_number, 0, {}},
    {"expressions", number, KELB_OPTION(expressions), start_number, option_default::expressions, {}, nullptr, 64,
     "suggested max. number of nested expressions (%ld) is too small (must be at least 64)"},
    {"object.size", number, KELB_OPTION(object_size), start_number, option_default::object_size, {}, nullptr, 50000,
     "%ld is too small to be a sensible maximum object size; must be > 50k"},
    {"memory", action, -1, start_number, option_default::memory, {}, memory_option},
    {"audit.size", number, KELB_OPTION(audit_size), start_number, option_default::audit_size, {}},
    {"compact", number, KELB_OPTION(compact), start_number, option_default::compact, {}},
    {"scrap", action, -1, start_number, option_default::scrap, {}, scrap_option},
    {"free", number, KELB_OPTION(free), start_number, 0, {}},
    {"verify", number, KELB_OPTION(verify), start_number, 0, {}},
    {"object.depth", number, KELB_OPTION(object_depth), start_number, 0, {}},
    {"audit", number, KELB_OPTION(audit), start_number, 0, {}},
    {"core.dump", logical, KELB_OPTION(core_dump), start_logical, 0, {}},
    {"completions", logical, KELB_OPTION(completions), start_logical, 0, {}},
    {"conflicts.ok", number, KELB_OPTION(conflicts_ok), start_number, 0, {}},
    {"immediate", action, -1, start_logical, 0, {}, immediate_option},
    {"verbose", action, -1, start_logical, 0, {}, verbose_option},
    {"contrasts", none, -1, start_texts, 0, default_contrasts},
    {"error", action, -1, no_start, 0, {}, error_option},
    {"interrupt", action, -1, no_start, 0, {}, interrupt_option},
    {"interactive", action, -1, no_start, 0, {}, interactive_option},
    {"indentation", action, -1, no_start, 0, {}, indentation_option},
    {"warning.expression", action, -1, no_start, 0, {}, warning_expression_option},
};

#undef KELB_OPTION

const option_row *option_named(const char *name) {
    for (const option_row &row : option_table)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

int32_t &option_field(const option_row &row, options_record *o) {
    return *reinterpret_cast<int32_t *>(reinterpret_cast<char *>(o) + row.field);
}

void apply_option(const option_row &row, s_object *value, evaluator_record *ev) {
    options_record *o = ev->options;
    switch (row.reader) {
        case option_reader::number:
        case option_reader::page: {
            int32_t n = number_option(value, ev);
            if (n < row.at_least) s_error(ev, row.too_small, static_cast<long>(n));
            if (row.reader == option_reader::page && is_auto_pagesize(value, 1))
                n = static_cast<int32_t>(static_cast<uint32_t>(n) | 0x80000000u);
            option_field(row, o) = n;
            break;
        }
        case option_reader::logical:
            option_field(row, o) = logical_option(value, ev);
            break;
        case option_reader::text:
            text_option(value, reinterpret_cast<char *>(o) + row.field, row.name, ev);
            break;
        case option_reader::action:
            row.action(value, ev);
            break;
        case option_reader::none:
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
        const option_row *row = option_named(name);
        if (!row) continue;
        if (row->reader == option_reader::page) {
            s_object *number = page_value(name, v, ev);
            if (number != v) {
                // Keep the automatic flag: the number comes from the page.
                apply_option(*row, number, ev);
                int32_t &field = option_field(*row, ev->options);
                field = static_cast<int32_t>(static_cast<uint32_t>(field) | 0x80000000u);
                continue;
            }
        }
        apply_option(*row, v, ev);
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

// The default .Options, from the rows of the table that give a start value.
extern "C" S_EXPORT s_object *s_default_options(s_object *, s_object *, evaluator_record *ev) {
    long n = 0;
    for (const option_row &row : option_table)
        if (row.start != no_start) n++;
    s_object *list = alcvec(S_MODE_LIST, n, ev);
    s_object *names = alcvec(S_MODE_CHAR, n, ev);
    long k = 0;
    for (const option_row &row : option_table) {
        s_object *x = nullptr;
        switch (row.start) {
            case no_start:
                continue;
            case start_number:
                x = alcvec(S_MODE_INT, 1, ev);
                x->value.Long[0] = row.number;
                break;
            case start_logical:
                x = alcvec(S_MODE_LGL, 1, ev);
                x->value.Long[0] = row.number != 0;
                break;
            case start_texts:
                x = alcvec(S_MODE_CHAR, static_cast<long>(row.texts.size()), ev);
                for (size_t i = 0; i < row.texts.size(); i++) x->value.String[i] = c_s_cpy(row.texts[i], ev);
                break;
        }
        x->name = make_name(row.name, ev)->value.Char;
        names->value.String[k] = x->name;
        list->value.tree[k++] = x;
    }
    set_names(list, names);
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
