// Application modes and host queries: which front end the engine runs
// under (console, graphical, none), the interactive state, the callback a
// graphical front end keeps its window alive with, the page size, the
// platform and version texts and the floating-point control word.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/appmode.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

// The modes, set_interact, the keep-alive callback and the page size are
// the I/O layer's (io/io_hooks.h); the session starts and reports them.
#include "io/io.h"

struct evaluator_record;

// ---- interactive state ----
void interactive(int *flag, evaluator_record *ev);

// ---- page size and terminals ----
long SGUI_PageDim(int height_flag, const char *stream_name);
int SGUI_isatty(int fd);
int SGUI_isinstartupcode(int flag);
int SGUI_isinmainmenu(int id);

// The silent start-up flag (set by S_init from S_SILENT_STARTUP).
void set_silent_startup(int on);

// Control word of the engine: all exceptions masked, 53-bit, nearest.
inline constexpr unsigned S_FP_CONTROL_WORD = 0x9001F;

extern "C" {
S_EXPORT void S_is_console_app(int *input_flag, int *result);
S_EXPORT void S_is_ui_app(char **name, int *result);
S_EXPORT void S_which_ui_app(char **result);
S_EXPORT void S_is_nullmode_app(int *input_flag, int *result);
S_EXPORT void S_get_appname(int *identifier_form, char **result);
S_EXPORT void S_gui_must_queue(int *a, int *b, int *result);
S_EXPORT void gui_interactive_set(int *value);
S_EXPORT s_object *s_interactive(s_object *value);
S_EXPORT void S_startup_is_silent(int *flag);
S_EXPORT void S_platform(char **name);
S_EXPORT s_object *s_get_version(s_object *full);
S_EXPORT void S_control_floating_point(unsigned *new_word, unsigned *mask);
S_EXPORT int S_init_floating_point(void);
S_EXPORT void S_set_compact_time_ratio(double *ratio);
S_EXPORT void XERBLA_(const char *routine, int *parameter, size_t routine_length);
}
