// Application modes, the interactive state, the front end's while-evaluating
// callback, the page-size query and small host queries (platform, version,
// silent start-up, the floating-point control word, the LAPACK error hook).
#include "session/appmode.h"

#include "core/evaluator.h"
#include "core/upcalls.h"
#include "core/version.h"
#include "eval/errors.h"
#include "io/page_size.h"
#include "io/frontend_io.h"
#include "io/io_hooks.h"
#include "io/sinks.h"
#include "io/streams.h"
#include "io/messages.h"
#include "platform/posix.h"
#include "platform/process_events.h"
#include "session/session_state.h"
#include "storage/alloc.h"
#include "storage/copy.h"

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// ---- mode values, read from the environment on first use ----

void read_modes() {
    session_modes &modes = session_st().modes;
    if (!modes.reread) return;
    modes.reread = false;
    const char *d = std::getenv("S_DISPLAY_MODE");
    const char *i = std::getenv("S_INPUT_MODE");
    modes.display_set = d != nullptr;
    modes.display = d ? d : "";
    modes.display_console = !d || QvStrcasecmp(d, "console") == 0;
    modes.input_set = i != nullptr;
    modes.input_console = i ? QvStrcasecmp(i, "console") == 0 : modes.display_console;
}

// The emulated control word: the exception-mask bits are kept in the
// hardware state, the precision and rounding bits only here (the state's
// control_word).
struct fp_bit {
    unsigned word_bit;  // mask bit of the control word
    int except;         // the native exception
};
const fp_bit fp_bits[] = {
    {0x10, FE_INVALID}, {0x08, FE_DIVBYZERO}, {0x04, FE_OVERFLOW},
    {0x02, FE_UNDERFLOW}, {0x01, FE_INEXACT},
};

void apply_exception_masks(unsigned word) {
    int enable = 0, disable = 0;
    for (const fp_bit &b : fp_bits) (word & b.word_bit ? disable : enable) |= b.except;
    if (disable) fedisableexcept(disable);
    if (enable) feenableexcept(enable);
}

// "yes" words of S_isyes, for the interactive states.
bool yes_word(const std::string &w) { return S_isyes(w.c_str()) != 0; }

}  // namespace

// ---- modes ---------------------------------------------------------------------

int is_console_app(int input_flag) {
    read_modes();
    return input_flag ? session_st().modes.input_console : session_st().modes.display_console;
}

int is_ui_app(const char *name) {
    read_modes();
    if (session_st().modes.display_console || !name) return 0;
    return QvStrcasecmp(name, "any") == 0 || QvStrcasecmp(name, session_st().modes.display.c_str()) == 0;
}

const char *which_ui_app() {
    read_modes();
    return session_st().modes.display_set ? session_st().modes.display.c_str() : nullptr;
}

int is_nullmode_app(int input_flag) {
    read_modes();
    return input_flag ? !session_st().modes.input_set : !session_st().modes.display_set;
}

namespace {

const char *get_app_name(int identifier_form) {
    char *name = session_st().app_name;
    if (is_ui_app("v+gui")) {
        char *answer = name;
        S_SendClientMessageVargs(CLIENT_APP_NAME, 2, static_cast<intptr_t>(identifier_form),
                                 reinterpret_cast<intptr_t>(&answer));
        if (answer && answer != name) return answer;
    }
    return name;
}

}  // namespace

extern "C" {

S_EXPORT void S_is_console_app(int *input_flag, int *result) {
    int r = is_console_app(input_flag ? *input_flag : 0);
    if (result) *result = r;
}

S_EXPORT void S_is_ui_app(char **name, int *result) {
    int r = is_ui_app(name ? *name : nullptr);
    if (result) *result = r;
}

S_EXPORT void S_which_ui_app(char **result) {
    const char *mode = which_ui_app();
    if (result) *result = mode ? c_s_cpy(mode, S_evaluator) : nullptr;
}

S_EXPORT void S_is_nullmode_app(int *input_flag, int *result) {
    int r = is_nullmode_app(input_flag ? *input_flag : 0);
    if (result) *result = r;
}

S_EXPORT void S_get_appname(int *identifier_form, char **result) {
    const char *name = get_app_name(identifier_form ? *identifier_form : 0);
    if (result) *result = const_cast<char *>(name);
}

S_EXPORT void S_get_mode_envars(void) { session_st().modes.reread = true; }

S_EXPORT void S_gui_must_queue(int *a, int *b, int *result) {
    int r = 0;
    if (is_ui_app("any"))
        r = S_SendClientMessageVargs(1001, 2, static_cast<intptr_t>(a ? *a : 0),
                                     static_cast<intptr_t>(b ? *b : 0));
    if (result) *result = r;
}

}  // extern "C"

// ---- interactive state ------------------------------------------------------------

void set_interact(evaluator_record *ev) {
    ev->interactive = QvIsATerminal(0) && QvIsATerminal(2) ? 1 : 0;
    const char *states = std::getenv("S_INTERACTIVE_STATES");
    char *texts[1] = {const_cast<char *>(states)};
    int count = 1;
    set_interactive_states(texts, &count);
}

void interactive(int *flag, evaluator_record *ev) {
    if (flag) *flag = (ev && ev->interactive) || gui_interactive_override() ? 1 : 0;
}

extern "C" {

S_EXPORT void set_interactive_states(char **texts, int *count) {
    evaluator_record *ev = S_evaluator;
    int n = count ? *count : 0;
    for (int k = 0; k < n; k++) {
        const char *text = texts ? texts[k] : nullptr;
        if (!text) continue;
        std::string word;
        auto take = [&]() {
            if (word.empty()) return;
            size_t colon = word.find(':');
            if (colon == std::string::npos) {
                int v = yes_word(word);
                if (ev) ev->interactive = v;
                set_gui_interactive_override(v);
            } else {
                std::string key = word.substr(0, colon), value = word.substr(colon + 1);
                int v = yes_word(value);
                if (!key.empty() && std::strncmp(key.c_str(), "cur", key.size()) == 0 && key.size() <= 3) {
                    if (ev) ev->interactive = v;
                } else if (!key.empty() && std::strncmp(key.c_str(), "gui", key.size()) == 0 &&
                           key.size() <= 3) {
                    set_gui_interactive_override(v);
                }
            }
            word.clear();
        };
        for (const char *p = text; *p; p++) {
            if (*p == ',' || *p == ';' || *p == '\t' || *p == ' ') take();
            else word.push_back(*p);
        }
        take();
    }
    if (count) *count = 0;
}

S_EXPORT void gui_interactive_set(int *value) {
    if (!value) return;
    int old = gui_interactive_override();
    if (*value != -1) set_gui_interactive_override(*value);
    *value = old;
}

S_EXPORT s_object *s_interactive(s_object *value) {
    evaluator_record *ev = S_evaluator;
    int old = ev->interactive;
    if (value && value->length > 0) {
        int32_t v = value->mode == S_MODE_LGL || value->mode == S_MODE_INT ? value->value.Long[0]
                                                                            : S_NA_WORD;
        if (v != S_NA_WORD) ev->interactive = v != 0;
    }
    return old ? blt_in_TRUE : blt_in_FALSE;
}

S_EXPORT void S_startup_is_silent(int *flag) {
    if (flag) *flag = session_st().silent_startup;
}

S_EXPORT void S_platform(char **name) {
    if (name) *name = const_cast<char *>("WIN386");
}

S_EXPORT s_object *s_get_version(s_object *full) {
    evaluator_record *ev = S_evaluator;
    bool whole = full && full->length > 0 &&
                 (full->mode == S_MODE_LGL || full->mode == S_MODE_INT) && full->value.Long[0] == 1;
    std::string text = whole ? std::string(S_RELEASE) + " (" + S_VERSION_TEXT + ")" : std::string(S_RELEASE);
    s_object *value = alcvec(S_MODE_CHAR, 1, ev);
    value->value.String[0] = c_s_cpy(text.c_str(), ev);
    return value;
}

S_EXPORT void S_control_floating_point(unsigned *new_word, unsigned *mask) {
    session_state &st = session_st();
    if (!new_word) return;
    unsigned m = mask ? *mask : 0;
    st.control_word = (st.control_word & ~m) | (*new_word & m);
    apply_exception_masks(st.control_word);
    *new_word = st.control_word;
}

S_EXPORT int S_init_floating_point(void) {
    session_state &st = session_st();
    bool changed = st.control_word != S_FP_CONTROL_WORD || fegetexcept() != 0;
    if (!changed) return 0;
    st.control_word = S_FP_CONTROL_WORD;
    apply_exception_masks(st.control_word);
    return 1;
}

S_EXPORT void S_set_compact_time_ratio(double *ratio) {
    if (!ratio) return;
    double old = session_st().compact_time_ratio;
    session_st().compact_time_ratio = *ratio;
    *ratio = old;
}

S_EXPORT void XERBLA_(const char *routine, int *parameter, size_t routine_length) {
    evaluator_record *ev = S_evaluator;
    std::string name(routine ? routine : "", routine ? routine_length : 0);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    s_error(ev, " ** On entry to %-6s parameter number %2d had an illegal value", name.c_str(),
            parameter ? *parameter : 0);
}

}  // extern "C"

void set_silent_startup(int on) { session_st().silent_startup = on ? 1 : 0; }

// ---- the while-evaluating callback ---------------------------------------------------

void CallWhileEvaluatingCallback() {
    if (session_st().evaluating_callback) session_st().evaluating_callback();
}

s_evaluating_callback S_SetWhileEvaluatingCallback(s_evaluating_callback callback) {
    s_evaluating_callback old = session_st().evaluating_callback;
    session_st().evaluating_callback = callback;
    return old;
}

void S_InitEvaluatingCallback() {
    if (!is_ui_app("any")) return;
    s_evaluating_callback old = S_SetWhileEvaluatingCallback(S_EvaluatingCallback);
    if (old && old != S_EvaluatingCallback) {
        S_newio_fputs("WARNING: S_InitEvaluatingCallback found previous callback registered.",
                      S_newio_stderr);
        S_newio_fputs("\n", S_newio_stderr);
    }
}

long SetCallbackFrequency(long n) {
    long old = session_st().callback_frequency;
    if (n >= 1) session_st().callback_frequency = n;
    return old;
}

extern "C" S_EXPORT void S_SetCallbackFrequency(int *n) {
    if (!n) return;
    *n = static_cast<int>(SetCallbackFrequency(*n));
}

void S_EvaluatingCallback() {
    long count = session_st().callback_calls++;
    if (count % session_st().callback_frequency != 0) return;
    int32_t reply = 0;
    S_SendClientMessageVargs(CLIENT_BUSY, 4, reinterpret_cast<intptr_t>(&reply), intptr_t{0},
                             intptr_t{0}, intptr_t{0});
    evaluator_record *ev = S_evaluator;
    if (reply == -4) s_error(ev, "User interrupt requested.");
    if (reply == -1 && ev) {
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        print_err_message("Unexpected error received during client window message processing.", 0,
                          err, ev);
        S_newio_fputs("\n", err);
        S_newio_fflush(err);
    }
}

// ---- page size and terminals --------------------------------------------------------

long SGUI_PageDim(int height_flag, const char *stream_name) {
    evaluator_record *ev = S_evaluator;
    uint32_t raw = height_flag ? 48u : 80u;
    if (ev && ev->options)
        raw = static_cast<uint32_t>(height_flag ? ev->options->length : ev->options->width);
    long value = static_cast<long>(raw & 0x7fffffffu);
    if (raw & 0x80000000u) {
        long width = value, height = value;
        win_pagesize(&width, &height, stream_name ? stream_name : "stdout");
        value = height_flag ? height : width;
    }
    return value;
}

int SGUI_isatty(int fd) { return fd >= 0 && QvIsATerminal(fd) ? 1 : 0; }

int SGUI_isinstartupcode(int flag) {
    if (!is_ui_app("v+gui")) return 0;
    return S_SendClientMessageVargs(506, 1, static_cast<intptr_t>(flag));
}

int SGUI_isinmainmenu(int id) {
    if (!is_ui_app("v+gui")) return 0;
    return S_SendClientMessageVargs(505, 1, static_cast<intptr_t>(id));
}

// ---- the I/O layer's services -------------------------------------------------------

namespace {
long page_dim_hook(int height_flag, const char *stream) { return SGUI_PageDim(height_flag, stream); }
void set_interact_hook(evaluator_record *ev) { set_interact(ev); }
}  // namespace

void appmode_install_hooks(s_upcalls &h) {
    h.is_console_app = is_console_app;
    h.is_ui_app = is_ui_app;
    h.call_while_evaluating = CallWhileEvaluatingCallback;
    h.page_dim = page_dim_hook;
    h.is_a_tty = SGUI_isatty;
    h.set_interact = set_interact_hook;
}
