// System queries of the front-end services: timers, the platform's version,
// the environment block and lookup by name, the date text, the system
// summary, INI settings files, the wait cursor, and the clipboard's line
// ends.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/system_queries.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

#include <cstddef>
#include <string>

// The value of key in [section] of the INI file into buffer (cut to
// size - 1 characters): its length, or -1 when any of them is missing or
// empty, the file cannot be read, or the key has no value.
long GetINIValue(char *buffer, long size, const char *key, const char *section, const char *file);
// Writes (or with a null value removes) key in [section]; 1 when written,
// 0 when key, section or file is missing or the file cannot be written.
int WriteINIValue(const char *value, const char *key, const char *section, const char *file);
// Does nothing without a front end.
void WaitCursor(int on);
// Every line feed preceded by a carriage return, and back.
std::string S_lf_to_crlf(const char *text);
std::string S_crlf_to_lf(const char *text);
// Puts the file's contents (when file is given and not empty) or the text
// on the clipboard as text with carriage return and line feed line ends:
// a file always ends in a line end, a text only with add_line_end.  The
// clipboard's status, or 70 (the file cannot be examined), 71 (cannot be
// opened), 72 (was not read whole).
int S_copy_text_to_clip(const char *file, const char *text, int add_line_end);

extern "C" {
S_EXPORT long S_GetTickCount(int *result);
S_EXPORT void S_getVersionPlatform(char **name);
// The platform of the version record (0 Win32s, 1 Windows 95/98, 2 NT), or
// -1 here, where it is none of them.
S_EXPORT int GetVersionPlatform(void);
// 1 in *flag when the platform is 95/98 (respectively NT), else 0; also
// returned.
S_EXPORT int S_IsWin9x(int *flag);
S_EXPORT int S_IsWinNT(int *flag);
// 2 when the Windows directory's system32\cmd.exe is a PE executable, 1
// when it is missing or not one, 0 when there is no Windows directory (as
// on this platform).
S_EXPORT int GetOpSys(void);
// A monotonic counter of nanoseconds as a 64-bit integer written to the 8
// bytes at counter; non-zero on success.
S_EXPORT int S_QueryPerformanceCounter(void *counter);
// Every entry of the process environment: names (text before the first
// "=") and values (after it).  *n_names and *n_values come in as the room
// of the two vectors and go out as the number of entries; the vectors are
// filled up to their room.
S_EXPORT void S_getdosenv_all(char **names, int *n_names, char **values, int *n_values);
S_EXPORT void S_getdosenv_byname(char **names, int *count, char **values);
S_EXPORT long dos_date(char **text);
S_EXPORT s_object *dos_sys_stat(void);
// The engine's release and version text with the platform's name, release
// and machine, as a named list.
S_EXPORT s_object *S_version_fields(void);
S_EXPORT void S_GetINIValue(char **key, char **section, char **file, char **value, int *length);
S_EXPORT void S_WriteINIValue(char **value, char **key, char **section, char **file, int *result);
// The clipboard's text with carriage-return line ends, and back, as S sees it.
S_EXPORT void S_write_text_to_clipboard(char **file, char **text, char **message);
S_EXPORT void S_read_text_from_clipboard(char **file, char **text, char **message);
}
