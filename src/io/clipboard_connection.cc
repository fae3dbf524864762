// The clipboard connection: its record, positions (a negative position is
// stale: minus the place reached before the cache was reloaded), the cache
// kept in the push-back text, and the open, seek and close rules.
#include "io/clipboard_connection.h"

#include <cstdlib>
#include <cstring>

#include "io/io_state.h"
#include "storage/storage.h"
#include "core/core.h"
#include "frontend/services/services.h"
#include "io/connection_table.h"

namespace {

// The place reached, without the stale sign; 0 carries no sign, so a position at the very start
// cannot be marked stale.
long magnitude(long v) { return v < 0 ? -v : v; }

void mark_stale(long &pos) {
    if (pos > 0) pos = -pos;
}

// Drops up to n unread bytes from the front of the cache.
void skip_cache(s_connection *r, long n, evaluator_record *ev) {
    if (n > r->back_count) n = r->back_count;
    if (n > 0) pop_back_text(r, n, ev);
}

void reload_cache(s_connection *r, evaluator_record *ev) {
    init_back_text(r, 1);
    read_clipboard(r, ev);
}

}  // namespace

s_connection *clipboard_record() { return io_st().clip_live; }

void set_clipboard_modes(s_connection *r, int32_t modes, evaluator_record *) {
    // CON_CLIP_USED has to outlive a change of direction; flags of 0 or less hold no bits worth
    // keeping (-1 would show every bit set).
    int32_t used = r->open_flags > 0 ? r->open_flags & CON_CLIP_USED : 0;
    if (modes == CON_READ) {
        r->open_flags = CON_READ | used;
        r->mode = con_intern("r");
    } else if (modes == CON_WRITE) {
        r->open_flags = CON_WRITE | used;
        r->mode = con_intern("w");
    } else {
        r->open_flags = CON_BOTH | used;
        r->mode = con_intern("rw");
    }
}

// No system file is opened: the descriptors and streams are marker values, and ok_close leaves
// clipboard streams alone.
int open_clipboard(s_connection *r, int32_t modes, evaluator_record *ev) {
    r->read_fd = CLIP_READ_FD;
    r->write_fd = CLIP_WRITE_FD;
    r->read_stream = CLIP_READ_STREAM;
    r->write_stream = CLIP_WRITE_STREAM;
    set_clipboard_modes(r, modes, ev);
    r->error_action = CON_ERR_IGNORE;
    r->prompt_state = PROMPT_NEVER;
    return 0;
}

void set_clipboard_pos(s_connection *r, int side, long change, evaluator_record *) {
    long &pos = side == 1 ? r->read_pos : r->write_pos;
    // A position of -10 moved by 3 becomes -13; moved by -20 it stops at 0 and is no longer stale.
    long m = magnitude(pos) + change;
    if (m < 0) m = 0;
    pos = pos < 0 ? -m : m;
    // Reading takes text out of the cache, so a write position past the start turns stale, and
    // cache_clipboard reloads before it appends.
    if (side == 1 && r->read_pos >= 1 && r->write_pos >= 1) r->write_pos = -r->write_pos;
}

int read_clipboard(s_connection *r, evaluator_record *ev) {
    char *text = nullptr;
    int status = S_safecopy_text_from_clip(&text);
    if (status != 0) {
        std::free(text);
        s_error(ev, "Error (%d) reading from clipboard", status);
    }
    push_back_text(text ? text : "", r, 0, 0, ev);
    std::free(text);
    return 0;
}

int write_clipboard(s_connection *r, evaluator_record *ev) {
    if (!r->back_buffer) return 0;
    int status = S_safecopy_text_to_clip(r->back_buffer);
    if (status != 0) s_error(ev, "Error (%d) writing to clipboard", status);
    return 0;
}

// Makes the cache ready to read from: a missing one is loaded, and with a stale position of -5 the
// first 5 bytes of the reloaded text are dropped, so reading goes on where it stood.
void setup_clipboard_input(s_connection *r, evaluator_record *ev) {
    if (!r->back_buffer) {
        read_clipboard(r, ev);
    } else if (r->read_pos < 0) {
        long reached = -r->read_pos;
        r->read_pos = 0;
        skip_cache(r, reached, ev);
    }
}

int cache_clipboard(s_connection *r, int side, const char *text, evaluator_record *ev) {
    if (side == 2 && r->write_pos < 0) {
        // The reloaded cache starts at the clipboard's first byte again, so the read position is
        // kept as stale and setup_clipboard_input skips that much later.
        long old_read = magnitude(r->read_pos);
        reload_cache(r, ev);
        r->read_pos = -old_read;
    }
    push_back_text(text ? text : "", r, 0, 0, ev);
    return 0;
}

int seek_clipboard(s_connection *r, int side, long offset, int origin, evaluator_record *ev) {
    if (side == 1) {
        long cur = magnitude(r->read_pos);
        bool stale = r->read_pos < 0;
        // A stale cache holds the whole text; otherwise the bytes read are gone from it. With 4
        // read and 6 left the length is 10, and offset -3 from the end gives 7.
        long length = (stale ? 0 : cur) + r->back_count;
        long base = origin == 1 ? cur : origin == 2 ? length : 0;
        if (origin == 0) offset = magnitude(offset);
        long target = base + offset;
        if (target < 0) target = 0;
        if (target > length) target = length;
        if (stale) {
            r->read_pos = -target;
        } else if (target < cur || target == 0 || !r->back_buffer) {
            // Bytes already taken cannot be stepped back over, so going backwards rereads the
            // clipboard and skips from its start.
            reload_cache(r, ev);
            r->read_pos = 0;
            skip_cache(r, target, ev);
        } else {
            skip_cache(r, target - cur, ev);
        }
    } else {
        if (r->write_pos < 0) reload_cache(r, ev);
        long limit = magnitude(r->write_pos);
        long base = origin == 0 ? 0 : limit;
        if (origin == 0) offset = magnitude(offset);
        long target = base + offset;
        if (target < 0) target = 0;
        if (target > limit) target = limit;
        // The terminator below is stored at this index, so it may not pass the cached count.
        // Seeking from 10 to 4 cuts the text to 4 bytes.
        if (target > r->back_count) target = r->back_count;
        if (r->back_buffer) {
            r->back_count = target;
            r->back_ptr[target] = '\0';
        }
        r->write_pos = target;
        mark_stale(r->read_pos);
    }
    return 0;
}

int close_clipboard(s_connection *r, int side, evaluator_record *ev) {
    int32_t mode = r->open_flags > 0 ? r->open_flags & CON_BOTH : CON_BOTH;
    // Closing only the read side of a two-way clipboard does nothing. A one-way mode goes back to
    // both directions when its side closes, since the record itself stays open.
    if (side == mode || (side == CON_WRITE && mode == CON_BOTH)) {
        if ((side & CON_WRITE) && r->back_buffer && r->back_count > 0) write_clipboard(r, ev);
        if (mode != CON_BOTH) set_clipboard_modes(r, CON_BOTH, ev);
    }
    return 0;
}

void eval_init_clipboard(int starting, evaluator_record *) {
    io_state &st = io_st();
    if (!st.clip_live) return;
    if (starting) {
        // Only the outermost evaluation sets the bit and only its end clears it here; nested
        // starts and ends just count.
        if (st.clip_nesting++ == 0) st.clip_live->open_flags |= CON_CLIP_USED;
    } else if (st.clip_nesting > 0 && --st.clip_nesting == 0) {
        st.clip_live->open_flags &= ~CON_CLIP_USED;
    }
}

void eval_init_clipboard(int starting) { eval_init_clipboard(starting, S_evaluator); }

int eval_used_clipboard(int clear, evaluator_record *) {
    io_state &st = io_st();
    if (!st.clip_live) return 0;
    int used = st.clip_live->open_flags > 0 && (st.clip_live->open_flags & CON_CLIP_USED) ? 1 : 0;
    if (clear) st.clip_live->open_flags &= ~CON_CLIP_USED;
    return used;
}

s_connection *open_clipboard_for(int32_t flags, int one_shot, int *opened_here,
                                 evaluator_record *ev) {
    s_connection *r = io_st().clip_live;
    if (!r) s_error(ev, "the clipboard connection is not available");
    int32_t dir = flags & CON_BOTH;
    if (dir & CON_WRITE) {
        if (one_shot) {
            if (!r->back_buffer) read_clipboard(r, ev);
        } else if (eval_used_clipboard(0, ev)) {
            // The first lasting open for writing in an evaluation starts from empty text; the bit
            // is cleared below, so later ones keep what was written.
            init_back_text(r, 1);
        }
        eval_used_clipboard(1, ev);
    } else if (dir == CON_READ && !one_shot) {
        init_back_text(r, 1);
    }
    if (dir) set_clipboard_modes(r, dir, ev);
    // Counts as opened here for a single direction only, the state that close_clipboard turns back
    // to both.
    if (opened_here) *opened_here = dir && dir != CON_BOTH ? 1 : 0;
    set_current_connection(r);
    return r;
}

void clipboard_connection_init(evaluator_record *ev) {
    if (io_st().clip_live) return;
    s_connection *r = new_s_connection(ev);
    r->description = con_intern("clipboard");
    r->class_name = con_intern("clipboardConnection");
    r->Class = get_s_class("clipboardConnection", ev);
    r->session = connection_session_id();
    open_clipboard(r, CON_BOTH, ev);
    r->state = CON_STATE_READ;
    r->open_flags = 0;
    set_open(r, CON_BOTH, ev);
    // set_open registers a record of its own, so the live one is looked up before the temporary is
    // freed.
    s_connection *live = lookup_connection(r, ev);
    free_s_connection(r);
    if (!live) s_error(ev, "internal error: clipboard connection not saved");
    io_st().clip_live = live;
    set_clipboard_modes(live, CON_BOTH, ev);
}

void clipboard_connectionCleanup() {
    io_st().clip_live = nullptr;
    io_st().clip_nesting = 0;
}
