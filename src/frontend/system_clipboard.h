// The clipboard stand-in of the front-end services: the system clipboard
// through xclip, xsel or wl-copy/wl-paste when a display is present, else a
// clipboard kept inside the engine for the life of the session.
#pragma once

#include <S.h>

// Statuses of the clipboard services (0 = done).
enum : int { CLIP_STATUS_OK = 0, CLIP_STATUS_BUSY = 51, CLIP_STATUS_FAILED = 55 };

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
