// The clipboard stand-in of the front-end services: the system clipboard
// through xclip, xsel or wl-copy/wl-paste when a display is present, else a
// clipboard kept inside the engine for the life of the session.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/system_clipboard.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

#include <cstddef>

#include "frontend/services/services.h"

// Clipboard formats: text (a zero-terminated block), and the three whose
// data is handed over as it is, never gathered.
enum : int { CLIP_FORMAT_TEXT = 1, CLIP_FORMAT_BITMAP = 2, CLIP_FORMAT_DIB = 8, CLIP_FORMAT_PALETTE = 9 };
enum : int { CLIP_APPEND = 1, CLIP_HAND_OVER = 2 };


// Gathers size bytes of data in the pending block (appended with
// CLIP_APPEND to one pending, else replacing it) and with CLIP_HAND_OVER
// puts the block on the emptied clipboard in the format; nothing stays
// pending after a hand-over, whatever its status.  The status.
int CopyToClipboard(const void *data, size_t size, int format, int flags);
// The data of the first of the count formats the clipboard holds, copied
// into the current frame: *data, *size and the *found format.  The status
// (55 nothing on the clipboard, 56 none of the formats).
int CopyFromClipboard(void **data, size_t *size, const int *formats, int count, int *found);
