// The front-end services: what a graphical front end and the host give the
// engine below the I/O layer, so that the streams and connections can use
// them: file and path services, host queries, the system clipboard, dialog
// templates in memory, argument files, help keyword masks, and running
// programs without a shell.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct engine_record;

// ---- Argument files: the values last given to a function's argument dialog ----

// Statuses of reading an argument file.
enum : int {
    ARGFILE_OK = 0,
    ARGFILE_CANNOT_OPEN = 25073,
    ARGFILE_READ_ERROR = 25074,
    ARGFILE_BAD_LINE = 25075,
    ARGFILE_WRONG_FUNCTION = 25076,
};

struct arg_file {
    std::string function;
    std::vector<std::pair<std::string, std::string>> values;  // key, value in file order
};

// Reads the file ("__last.arg" in any case means the last-arguments file);
// with an expected function name, the file's name must begin it and be
// followed in it by "." or its end.  The status.
int ReadArgFile(const char *file, const char *expected, arg_file &out);

// ---- Dialog templates in memory, in the published Win32 layout ----

// The set-font bit of a dialog style: a point size and typeface follow.
inline constexpr uint32_t DS_SETFONT_BIT = 0x40;

struct dialog_template {
    std::vector<uint8_t> bytes;
    std::vector<size_t> control_at;  // offset of each control
    size_t count_at = 8;             // offset of the item count
};

// Masks of ChangeControl, in the order of the new values.
enum : int { TEMPLATE_RECT = 1, TEMPLATE_ID = 2, TEMPLATE_STYLE = 4, TEMPLATE_CLASS = 8, TEMPLATE_TEXT = 16 };

// A template without controls; rect is x, y, cx, cy (null: zeros).
dialog_template CreateTemplate(uint32_t style, const int16_t *rect, uint16_t menu_ordinal, const char *title,
                                uint16_t point_size, const char *typeface);
// Appends a control; false when the template holds 65535 controls already.
bool AddControl(dialog_template &t, const int16_t *rect, uint16_t id, uint32_t style, uint16_t class_atom,
                 const char *text);
// Replaces the masked fields of the control at position key (or with the id
// key when by_id); false when there is no such control.
bool ChangeControl(dialog_template &t, long key, bool by_id, int mask, const int16_t *rect, uint16_t id,
                    uint32_t style, uint16_t class_atom, const char *text);
// The style, id and text of the control at position i, read back.
uint32_t template_control_style(const dialog_template &t, size_t i);
uint16_t template_control_id(const dialog_template &t, size_t i);

// ---- File helpers ----

// Copies a directory path without one trailing / or \.  A lone root
// delimiter is kept; with flag set a bare drive ("C:") gets a / appended.
// With destination given, source is the text (const char *) and the
// destination needs strlen(source) + 2 bytes.  With destination NULL,
// source is a char ** whose text is replaced by a copy made in the current
// storage frame.  Returns the change in length (-1, 0 or +1).
long dirname_minus_enddelim(char *destination, const void *source, int flag);

// ---- Help keyword masks ----

// The mask file's path of a help file.
std::string HelpMaskPath(const char *help_file);
// The real keyword of a masked one into real; true when the mask has it.
// The mask file is read once per help file (a file without a mask file is
// looked for again next time); a line with a field longer than 256
// characters, or a read that stops early, warns with the line number and
// keeps the entries before it.
bool HelpUnmaskKeyword(const char *help_file, const char *keyword, std::string &real);
// The default help file under the home directory.
std::string default_help_file();

extern "C" {
// Drops the cached masks of the named files, or all of them when no names
// are given (the session's clean-up does so).
S_EXPORT void S_FreeHelpMask(char **files, int *count);
}

// ---- Queries about the host ----

// The name of the process's user (passwd entry of the real user id), in a
// buffer of the calling thread; NULL when it cannot be read.
const char *S_Win_GetUserName();
// The host name of the machine, in a buffer of the calling thread; NULL when
// it cannot be read.
const char *S_Win_GetComputerName();

// ---- Running programs, shell commands and documents by association ----

// Start flags.
enum : int {
    START_MINIMIZED = 1,
    START_NO_WAIT = 2,
    START_SHELL = 4,
    START_SYNCHRONOUS = 8,
    START_ASSOCIATION = 16,
};

// A shell-association request: the verb, its parameters, the file.
struct association_request {
    const char *operation, *parameters, *file;
};

// Called between two polls of a program being waited for (the caller's
// chance to let a front end handle its events); true asks to stop it.
using process_wait_poll = bool (*)();

// The error code of a program stopped at the caller's request.
constexpr int START_INTERRUPTED = 1223;

// Starts the command line (or, with START_ASSOCIATION, the association
// request); error code 0 on success, else the system's error number, and
// its message through *message when message is not null (malloc'd; release
// with free).  The exit status of a program waited for goes to *status.
// With between_polls the wait polls the program, calling it in between; when
// it answers true the program is killed and the error code is
// START_INTERRUPTED.
void NewProcess(const void *request, int flags, int *error, char **message, int *status,
                process_wait_poll between_polls = nullptr);

// ---- The clipboard: the system clipboard when a display is present, else one inside the engine ----

// Statuses of the clipboard services (0 = done).
enum : int {
    CLIP_STATUS_OK = 0,
    CLIP_STATUS_NO_MEMORY = 50,
    CLIP_STATUS_BUSY = 51,
    CLIP_STATUS_NO_DATA = 52,
    CLIP_STATUS_NOT_SET = 53,
    CLIP_STATUS_FAILED = 55,  // also: nothing at all on the clipboard
    CLIP_STATUS_NO_FORMAT = 56,
};

extern "C" {
// The clipboard's text, line ends turned into line feeds, in malloc'd memory
// (release with std::free) through *text; the status.  Busy tools are retried.
S_EXPORT int S_safecopy_text_from_clip(char **text);
// Replaces the clipboard's text; the status.
S_EXPORT int S_safecopy_text_to_clip(const char *text);
}

// The clipboard text as a malloc'd copy (empty text on failure).
char *S_copy_text_from_clip();
// 1 when the system clipboard is used (display set and a tool on PATH).
int clipboard_uses_system();
// Forces the in-engine clipboard (1) or the automatic choice (0); for tests.
void clipboard_force_internal(int on);
// Empties the in-engine clipboard (session end).
void clipboard_frontendCleanup();

// ---- State: the services' record of the engine ----

// Frees the engine's record of this folder (null leaves it alone).
void drop_frontend_state(engine_record &engine);
// Why the last dialog or control object check failed (the front-end
// commands' dialog checks keep their message here).
std::string &dialog_check_message();
