// Application modes, the interactive state, the front end's while-evaluating
// callback, the page-size query and small host queries (platform, version,
// silent start-up, the floating-point control word, the LAPACK error hook).
#include "session/appmode.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "eval/eval.h"
#include "io/io.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "storage/storage.h"

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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

}  // namespace

// ---- modes ---------------------------------------------------------------------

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

S_EXPORT void S_gui_must_queue(int *a, int *b, int *result) {
    int r = 0;
    if (is_ui_app("any"))
        r = S_SendClientMessageVargs(1001, 2, static_cast<intptr_t>(a ? *a : 0),
                                     static_cast<intptr_t>(b ? *b : 0));
    if (result) *result = r;
}

}  // extern "C"

// ---- interactive state ------------------------------------------------------------

void interactive(int *flag, evaluator_record *ev) {
    if (flag) *flag = (ev && ev->interactive) || gui_interactive_override() ? 1 : 0;
}

extern "C" {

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

// ---- page size and terminals --------------------------------------------------------

long SGUI_PageDim(int height_flag, const char *stream_name) { return io_page_dim(height_flag, stream_name); }

int SGUI_isatty(int fd) { return io_is_a_tty(fd); }

int SGUI_isinstartupcode(int flag) {
    if (!is_ui_app("v+gui")) return 0;
    return S_SendClientMessageVargs(506, 1, static_cast<intptr_t>(flag));
}

int SGUI_isinmainmenu(int id) {
    if (!is_ui_app("v+gui")) return 0;
    return S_SendClientMessageVargs(505, 1, static_cast<intptr_t>(id));
}
