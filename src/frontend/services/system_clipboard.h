// The clipboard stand-in of the front-end services: the system clipboard
// through xclip, xsel or wl-copy/wl-paste when a display is present, else a
// clipboard kept inside the engine for the life of the session.
#pragma once

#include <S.h>

#include <cstddef>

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

// Clipboard formats: text (a zero-terminated block), and the three whose
// data is handed over as it is, never gathered.
enum : int { CLIP_FORMAT_TEXT = 1, CLIP_FORMAT_BITMAP = 2, CLIP_FORMAT_DIB = 8, CLIP_FORMAT_PALETTE = 9 };
enum : int { CLIP_APPEND = 1, CLIP_HAND_OVER = 2 };

extern "C" {
// The clipboard's text, line ends turned into line feeds, in malloc'd memory
// (release with std::free) through *text; the status.  Busy tools are retried.
S_EXPORT int S_safecopy_text_from_clip(char **text);
// Replaces the clipboard's text; the status.
S_EXPORT int S_safecopy_text_to_clip(const char *text);
}

// Gathers size bytes of data in the pending block (appended with
// CLIP_APPEND to one pending, else replacing it) and with CLIP_HAND_OVER
// puts the block on the emptied clipboard in the format; nothing stays
// pending after a hand-over, whatever its status.  The status.
int CopyToClipboard(const void *data, size_t size, int format, int flags);
// The data of the first of the count formats the clipboard holds, copied
// into the current frame: *data, *size and the *found format.  The status
// (55 nothing on the clipboard, 56 none of the formats).
int CopyFromClipboard(void **data, size_t *size, const int *formats, int count, int *found);

// The clipboard text as a malloc'd copy (empty text on failure).
char *S_copy_text_from_clip();
// 1 when the system clipboard is used (display set and a tool on PATH).
int clipboard_uses_system();
// Forces the in-engine clipboard (1) or the automatic choice (0); for tests.
void clipboard_force_internal(int on);
// Empties the in-engine clipboard (session end).
void clipboard_frontendCleanup();
