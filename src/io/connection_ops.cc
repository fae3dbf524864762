// Checked stream operations of connections (failures become S errors that
// name the connection), the direction switch of connections open both ways,
// seeking, character reads with push-back text, the description list and
// backing up over lines.
#include "io/connections.h"

#include "storage/storage.h"
#include "core/core.h"
#include "io/clipboard_connection.h"
#include "io/connection_table.h"
#include "io/sinks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Falls back to the caller's own record when the table has no live one, so the result can be used
// without a null test. Functions below change the record returned here and then call sync.
s_connection *live_or(s_connection *record, evaluator_record *ev) {
    s_connection *live = lookup_connection(record, ev);
    return live ? live : record;
}

// Keeps a caller's copy in step with the live record it stands for.
void sync(s_connection *record, s_connection *live) {
    if (record != live) *record = *live;
}

// Marked noreturn so that callers can go on to use the clipboard pointer right after their null
// test; this relies on s_error not coming back.
[[noreturn]] void no_clipboard(evaluator_record *ev) {
    s_error(ev, "the clipboard connection is not available");
}

// The mask 0xF000 keeps the file type bits of a POSIX mode, and 0x8000 among them means a regular
// file. A record without file status counts as not regular, so ok_for_side keeps no separate
// positions for it.
bool regular_file(const s_connection *r) {
    return r->file_status && (r->file_status->mode & 0xF000) == 0x8000;
}

}  // namespace

// ---- checked stream operations ----

int ok_getc(S_newio_stream *stream, evaluator_record *ev) {
    // A clipboard stream only marks which side is meant. Its characters come from the push-back
    // text of the clipboard record, so the read is handed to get_char.
    if (is_clip_stream(stream)) {
        s_connection *clip = clipboard_record();
        if (!clip) no_clipboard(ev);
        return get_char(clip, ev);
    }
    return S_newio_getc(stream);
}

void ok_putc(int c, S_newio_stream *stream, evaluator_record *ev) {
    if (is_clip_stream(stream)) {
        char text[2] = {static_cast<char>(c), '\0'};
        // The character goes through "%s" rather than serving as the format itself, because a
        // percent sign would otherwise start a conversion.
        ok_clip_printf(ev, "%s", text);
        return;
    }
    if (S_newio_fprintf(stream, "%c", c) < 0) io_err("output", stream, ev);
}

int ok_puts(const char *text, S_newio_stream *stream, evaluator_record *ev) {
    if (is_clip_stream(stream)) {
        ok_clip_printf(ev, "%s", text ? text : "");
        return 0;
    }
    if (S_newio_fputs(text, stream) < 0) io_err("string output", stream, ev);
    return 0;
}

// The count is in items of the given size, not in bytes. Fewer items than asked for is reported as
// an error even at the end of the file: a count of 10 with 7 delivered gives "tried to read 10,
// got 7". Code that accepts a short read calls S_newio_fread directly, as s_backup_lines does.
long ok_read(void *data, size_t size, size_t count, S_newio_stream *stream, evaluator_record *ev) {
    long got = S_newio_fread(data, size, count, stream);
    if (got < 0) {
        io_err("reading bytes", stream, ev);
        return got;
    }
    if (static_cast<size_t>(got) < count) {
        char text[96];
        std::snprintf(text, sizeof text, "tried to read %ld, got %ld", static_cast<long>(count), got);
        io_err(text, stream, ev);
    }
    return got;
}

long ok_write(const void *data, size_t size, size_t count, S_newio_stream *stream,
              evaluator_record *ev) {
    size_t wrote = S_newio_fwrite(data, size, count, stream);
    // Zero items written is a failure only if some were asked for. With a count of 0 neither
    // branch applies and the function returns 0 quietly.
    if (wrote == 0 && count > 0) {
        io_err("writing bytes", stream, ev);
    } else if (wrote < count) {
        char text[96];
        std::snprintf(text, sizeof text, "tried to write %ld, wrote %ld", static_cast<long>(count),
                      static_cast<long>(wrote));
        io_err(text, stream, ev);
    }
    return static_cast<long>(wrote);
}

void ok_flush(S_newio_stream *stream, evaluator_record *ev) {
    if (!stream) return;
    if (is_clip_stream(stream)) {
        s_connection *clip = clipboard_record();
        if (!clip) no_clipboard(ev);
        // Only the write side holds text that must be handed on; flushing the read side does
        // nothing once the clipboard record is known to exist.
        if (stream == CLIP_WRITE_STREAM) write_clipboard(clip, ev);
        return;
    }
    int r;
    // The evaluator's own output and error streams have their own flush functions and are
    // recognized by pointer. Without an evaluator every stream takes the plain flush.
    if (ev && stream == ev->stdout_stream) r = stdout_flush(ev);
    else if (ev && stream == ev->stderr_stream) r = stderr_flush(ev);
    else r = S_newio_fflush(stream);
    if (r < 0) io_err("flushing buffer", stream, ev);
}

void ok_seek(S_newio_stream *stream, long offset, int origin, const char *description,
             evaluator_record *ev) {
    if (is_clip_stream(stream)) {
        s_connection *clip = clipboard_record();
        if (!clip) no_clipboard(ev);
        // The clipboard code takes the side as a number, 1 for read and 2 for write, the same
        // numbering con_seek uses.
        seek_clipboard(clip, stream == CLIP_READ_STREAM ? 1 : 2, offset, origin, ev);
        return;
    }
    if (S_newio_fseek(stream, offset, origin) != 0) {
        // s_error does not return, so the general message on the next line is reached only by
        // callers that pass no description.
        if (description) s_error(ev, "seek failed on \"%s\"", description);
        io_err("seek to position", stream, ev);
    }
}

void ok_getpos(S_newio_stream *stream, long *offset, evaluator_record *ev) {
    if (is_clip_stream(stream)) {
        s_connection *clip = clipboard_record();
        if (!clip) no_clipboard(ev);
        // Clipboard positions can be negative, since push_back_text lowers read_pos when it puts
        // text in front. The caller gets the magnitude, so a stored -5 is reported as 5.
        long pos = stream == CLIP_READ_STREAM ? clip->read_pos : clip->write_pos;
        *offset = pos < 0 ? -pos : pos;
        return;
    }
    long pos = S_newio_ftell(stream);
    if (pos < 0) io_err("getting position", stream, ev);
    *offset = pos;
}

void ok_setpos(S_newio_stream *stream, const long *offset, evaluator_record *ev) {
    if (is_clip_stream(stream)) {
        ok_seek(stream, *offset, SEEK_SET, nullptr, ev);
        return;
    }
    if (S_newio_fseek(stream, *offset, SEEK_SET) != 0) io_err("setpos failed", stream, ev);
}

// The clipboard is at its end when no push-back text is left, or when there is no clipboard
// record. Other streams only have their end flag tested; nothing is read ahead, and a null stream
// gives 0.
int ok_eof(S_newio_stream *stream, evaluator_record *) {
    if (is_clip_stream(stream)) {
        s_connection *clip = clipboard_record();
        return !clip || clip->back_count == 0;
    }
    return stream && (stream->flags & S_NEWIO_EOF) ? 1 : 0;
}

// Formats into a small buffer first and only makes a second pass when the result is too long for
// it. The finished text is added to the write side of the clipboard in one call.
int ok_clip_printf(evaluator_record *ev, const char *format, ...) {
    s_connection *clip = clipboard_record();
    if (!clip) no_clipboard(ev);
    va_list ap;
    va_start(ap, format);
    char small[512];
    va_list copy;
    // The first vsnprintf uses up the argument list it is given, so it works on a copy and leaves
    // ap intact for a possible second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    // vsnprintf returns the length without the terminator, so 511 characters fit in the 512 bytes
    // and 512 do not. In that case the string is made 513 long, filled, and cut back to 512. A
    // negative result leaves the text empty and is returned to the caller.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, ap);
        text.resize(static_cast<size_t>(n));
    }
    va_end(ap);
    cache_clipboard(clip, 2, text.c_str(), ev);
    return n;
}

// ---- direction switch ----

static int ok_for_side(s_connection *record, int complain, bool reading, evaluator_record *ev) {
    // Answers 1 if the side can be used and 0 if not. It first checks that descriptor, tag and
    // stream still belong together, then, if the connection last worked in the other direction,
    // turns it around. Changes go to the live record, then to the table, then to the caller's
    // copy.
    s_connection *r = live_or(record, ev);
    int32_t tag = reading ? r->read_tag : r->write_tag;
    int fd = reading ? r->read_fd : r->write_fd;
    S_newio_stream *stream = reading ? r->read_stream : r->write_stream;
    int side = reading ? CON_READ : CON_WRITE;
    if (!tag) {
        if (fd < 0) {
            // With no tag and no descriptor a real stream has nothing to belong to, so the side is
            // cleared. Clipboard streams are exempt because they have no descriptor by nature.
            if (stream && !is_clip_stream(stream)) {
                if (complain)
                    con_err(r, reading ? "read file pointer and descriptor don't match"
                                       : "write file pointer and descriptor don't match");
                clear_connection_sides(r, side, 0);
                save_connection(r, ev);
                sync(record, r);
            }
            return 0;
        }
        // Descriptors 0 to 2 are accepted at once, without the direction switch below. An untagged
        // descriptor of 3 or more goes on to it.
        if (fd <= 2) return 1;
    } else if (fd >= 0 && (fd >= descriptor_tag_table_size() || descriptor_tag(fd) != tag)) {
        // Descriptor numbers are reused by the system, so the number alone proves nothing. If the
        // table now holds another tag for it, or the number lies beyond the table, the descriptor
        // is no longer this connection's, and the side is cleared to keep later calls from using
        // it.
        if (complain)
            con_err(r, reading ? "looks like a read connection that was closed earlier"
                               : "looks like a write connection that was closed earlier");
        clear_connection_sides(r, side, 0);
        save_connection(r, ev);
        sync(record, r);
        return 0;
    } else if (fd < 0 && !stream && r->back_count == 0 && !r->back_buffer &&
               !lookup_connection(r, ev)) {
        return 0;  // a pseudo-descriptor whose connection is gone
    }
    int32_t other_state = reading ? CON_STATE_WRITE : CON_STATE_READ;
    // Only a connection last used in the opposite direction needs work; in any other state the
    // side is ready as it is.
    if (r->state != other_state) return 1;
    // With two streams on a regular file each direction keeps its own place. If reading stopped at
    // 120 and writing has reached 300, the switch back to reading stores 300 in write_pos and puts
    // the read stream at 120 again.
    if (regular_file(r) && r->read_stream && r->write_stream) {
        if (reading) {
            ok_getpos(r->write_stream, &r->write_pos, ev);
            ok_setpos(r->read_stream, &r->read_pos, ev);
        } else {
            ok_getpos(r->read_stream, &r->read_pos, ev);
            ok_setpos(r->write_stream, &r->write_pos, ev);
        }
    } else if (r->read_stream && r->read_stream == r->write_stream) {
        // A single stream serving both directions has one position, so there is nothing to store
        // or restore; it is flushed before the direction changes.
        S_newio_fflush(r->read_stream);
    }
    // The state changes last, so an error raised while positions are moved leaves the old
    // direction on record.
    r->state = reading ? CON_STATE_READ : CON_STATE_WRITE;
    save_connection(r, ev);
    sync(record, r);
    return 1;
}

// The third argument is accepted but has no effect.
int ok_for_read(s_connection *record, int complain, int32_t, evaluator_record *ev) {
    return ok_for_side(record, complain, true, ev);
}

int ok_for_write(s_connection *record, int complain, int32_t, evaluator_record *ev) {
    return ok_for_side(record, complain, false, ev);
}

// ---- seeking ----

long con_seek(s_connection *record, long position, int origin, int side, evaluator_record *ev) {
    // Moving by 0 from the current place is treated as a question about the position. It moves no
    // stream, and classes that cannot seek answer it with 0 instead of an error.
    bool report = position == 0 && origin == SEEK_CUR;
    s_connection *r = lookup_connection(record, ev);
    static const char *const unseekable[] = {"fifo", "pipe", "textConnection", "terminal",
                                             "fdConnection"};
    for (const char *c : unseekable) {
        // The caller's record is used when no live one exists, so the class is judged before the
        // test for an open connection.
        if (con_is_class(r ? r : record, c)) {
            if (report) return 0;
            con_err(r ? r : record, "seek not meaningful for this class");
        }
    }
    if (!r || !is_open_con(r, 0, 0, ev))
        s_error(ev, "\"%s\" not an open connection", record->description ? record->description : "");
    bool clip = con_is_class(r, "clipboardConnection");
    if (side == 0 || side == 3) {
        // For the clipboard the caller must name side 1 or 2; without that the answer is 0 and
        // nothing moves.
        if (clip) return 0;
        // When both streams exist the last direction decides, with reading as the default.
        // Otherwise the side is the one that has a stream.
        if (r->read_stream && r->write_stream) side = r->state == CON_STATE_WRITE ? 2 : 1;
        else side = r->read_stream ? 1 : 2;
    }
    long previous;
    if (side == 1) {
        // The stored position is out of date only while its direction is the active one. For the
        // inactive side it is the place saved at the last switch, which is the right answer
        // already.
        if (r->state == CON_STATE_READ && r->read_stream && !clip) ok_getpos(r->read_stream, &r->read_pos, ev);
        previous = clip ? std::labs(r->read_pos) : r->read_pos;
        if (!report) {
            // The direction switch must come before the seek. ok_for_read may move the stream back
            // to its stored position, which would undo a seek made earlier, and a relative move
            // has to start from that restored place.
            ok_for_read(r, 1, 0, ev);
            ok_seek(r->read_stream, position, origin, r->description, ev);
            // The new position is read back rather than computed, because the offset may count
            // from the current place or from the end.
            ok_getpos(r->read_stream, &r->read_pos, ev);
        }
    } else if (side == 2) {
        if (r->state == CON_STATE_WRITE && r->write_stream && !clip)
            ok_getpos(r->write_stream, &r->write_pos, ev);
        previous = clip ? std::labs(r->write_pos) : r->write_pos;
        if (!report) {
            ok_for_write(r, 1, 0, ev);
            ok_seek(r->write_stream, position, origin, r->description, ev);
            ok_getpos(r->write_stream, &r->write_pos, ev);
        }
    } else {
        // Sides 0 and 3 have been turned into 1 or 2 by now, so only values outside 0 to 3 arrive
        // here.
        s_error(ev, "internal botch: invalid seek mode %ld", static_cast<long>(side));
    }
    save_connection(r, ev);
    sync(record, r);
    return previous;
}

// ---- characters and push-back text ----

int get_char(s_connection *record, evaluator_record *ev) {
    s_connection *r = live_or(record, ev);
    // Connections of this class give 0 here, not the end mark -1, and unget_char ignores them as
    // well.
    if (con_is_class(r, "fdConnection")) return 0;
    bool clip = con_is_class(r, "clipboardConnection");
    int c;
    // Must run before the count is tested, since push-back text is the only source of clipboard
    // characters.
    if (clip) setup_clipboard_input(r, ev);
    if (r->back_count > 0) {
        // Going through unsigned char keeps bytes above 127 positive: 0xFF comes back as 255 and
        // cannot be mistaken for the end mark -1.
        c = static_cast<unsigned char>(*r->back_ptr++);
        r->back_count--;
        if (clip) set_clipboard_pos(r, 1, 1, ev);
    } else if (clip) {
        c = -1;
    } else if (r->read_stream) {
        if (r->back_buffer) init_back_text(r, 1);  // reading moves on to the stream
        c = S_newio_getc(r->read_stream);
    } else {
        c = -1;
    }
    // Without this a caller's separate copy would still point at the character just taken.
    sync(record, r);
    return c;
}

void unget_char(int c, s_connection *record, evaluator_record *ev) {
    s_connection *r = live_or(record, ev);
    // Pushing back the end mark does nothing, so a caller may return whatever get_char gave it.
    if (con_is_class(r, "fdConnection") || c == -1) return;
    bool clip = con_is_class(r, "clipboardConnection");
    // Without a push-back buffer the stream itself takes the character back. If there is a buffer,
    // the character has to go there, because buffered text is read before the stream.
    if (!r->back_buffer && !clip) {
        if (!r->read_stream)
            s_error(ev, "ungetting a character undefined for a connection not open for read");
        S_newio_ungetc(c, r->read_stream);
        return;
    }
    // Characters already taken leave room before back_ptr. After reading "a" from "abc" the
    // pointer stands at "b", and one step back restores the "a" without moving any text.
    if (r->back_buffer && r->back_ptr > r->back_buffer) {
        *--r->back_ptr = static_cast<char>(c);
        r->back_count++;
        if (clip) r->read_pos--;
    } else {
        // There is no room in front, or no buffer yet, so push_back_text makes the space.
        char text[2] = {static_cast<char>(c), '\0'};
        push_back_text(text, r, 0, 1, ev);
    }
    sync(record, r);
}

void push_back_text(const char *text, s_connection *record, int newline, int at_front,
                    evaluator_record *ev) {
    s_connection *r = live_or(record, ev);
    if (!text) text = "";
    size_t len = std::strlen(text);
    // Number of characters to add, with one for the newline if wanted; the terminator is counted
    // separately below.
    long n = static_cast<long>(len) + (newline ? 1 : 0);
    // Moves the unread text and its terminator to the start of the buffer. This wins back the room
    // of characters already read, and the steps below can assume that the text begins at
    // back_buffer.
    if (r->back_buffer && r->back_ptr != r->back_buffer) {
        std::memmove(r->back_buffer, r->back_ptr, static_cast<size_t>(r->back_count) + 1);
        r->back_ptr = r->back_buffer;
    }
    // New text, old text and terminator must all fit. With 256 bytes and 200 unread, adding 55
    // just fits, while adding 56 needs 257 and makes the buffer grow.
    if (!r->back_buffer || n + r->back_count + 1 > r->back_size) {
        if (!r->back_buffer) {
            long size = n + 1 > 256 ? n + 1 : 256;
            r->back_buffer = static_cast<char *>(std::calloc(static_cast<size_t>(size), 1));
            if (!r->back_buffer) s_error(ev, "Unable to obtain requested dynamic memory");
            r->back_size = size;
            r->back_count = 0;
        } else {
            // Doubles the buffer if it is larger than the addition, else enlarges it by the
            // addition. From 256 bytes, 56 new characters lead to 512 and 300 lead to 557.
            long size = r->back_size > n + 1 ? 2 * r->back_size : r->back_size + n + 1;
            // Kept in a separate variable until tested, because a failed realloc leaves the old
            // block valid and the record must still own it.
            char *grown = static_cast<char *>(std::realloc(r->back_buffer, static_cast<size_t>(size)));
            if (!grown) s_error(ev, "Unable to obtain requested dynamic memory");
            r->back_buffer = grown;
            r->back_size = size;
        }
        // realloc may have moved the block, so the old read pointer cannot be kept.
        r->back_ptr = r->back_buffer;
    }
    char *b = r->back_buffer;
    if (at_front) {
        // Opens a gap of n bytes at the front; source and target overlap, hence memmove. Adding
        // "ab" with a newline before "xyz" gives "ab", the newline, then "xyz", with the old
        // terminator carried along.
        std::memmove(b + n, b, static_cast<size_t>(r->back_count) + 1);
        std::memcpy(b, text, len);
        if (newline) b[len] = '\n';
    } else {
        std::memcpy(b + r->back_count, text, len);
        if (newline) b[r->back_count + static_cast<long>(len)] = '\n';
        // Appending overwrites the old terminator, so a new one is needed.
        b[r->back_count + n] = '\0';
    }
    r->back_count += n;
    // Text in front of the unread part moves the read position back, possibly below zero, while
    // text at the end moves the write position forward.
    if (con_is_class(r, "clipboardConnection")) {
        if (at_front) r->read_pos -= n;
        else r->write_pos += n;
    }
    sync(record, r);
}

void push_back_object(s_object *strings, s_connection *record, int newline, evaluator_record *ev) {
    if (!is_open_con(record, CON_READ, 0, ev)) s_error(ev, "can't push data back unless open for read");
    // Anything but a character vector is silently ignored.
    if (!strings || strings->mode != S_MODE_CHAR) return;
    // The strings go in front of the unread text, in their order: what is
    // pushed back is read next, before the lines still to come.
    std::string text;
    for (long i = 0; i < strings->length; i++) {
        const char *t = strings->value.String[i];
        text += t ? t : "";
        // Newlines go only between the strings here; push_back_text adds the last one. Strings "a"
        // and "b" are joined as "a", newline, "b", and the closing newline follows there.
        if (newline && i + 1 < strings->length) text += '\n';
    }
    // An empty vector pushes nothing, not even a newline.
    if (strings->length > 0) push_back_text(text.c_str(), record, newline, 1, ev);
}

void pop_back_text(s_connection *record, long n, evaluator_record *ev) {
    s_connection *r = live_or(record, ev);
    if (!r->back_buffer || r->back_count < n || n < 0)
        s_error(ev, "internal error: connection \"%s\" doesn't have the %ld bytes asserted in its "
                    "push-back text",
                r->description ? r->description : "", n);
    // The rest of the text moves down to back_ptr instead of the pointer moving up, so the place
    // where the unread text starts stays the same. Taking 2 from "hello" leaves "llo" there, and
    // the extra byte is the terminator.
    std::memmove(r->back_ptr, r->back_ptr + n, static_cast<size_t>(r->back_count - n) + 1);
    r->back_count -= n;
    if (con_is_class(r, "clipboardConnection")) r->read_pos += n;
    if (r->back_count == 0) r->pending = 0;
    sync(record, r);
}

const char *get_back_text(s_connection *record, evaluator_record *ev) {
    s_connection *live = lookup_connection(record, ev);
    if (!live)
        s_error(ev, "the %s connection (\"%s\") needs to be open and saved to get back text",
                con_class_name(record), record->description ? record->description : "");
    // Points into the record's own buffer, so the caller must not free it, and later push-backs
    // may move or change the text. Null means that no text is waiting.
    return live->back_count > 0 ? live->back_ptr : nullptr;
}

void init_back_text(s_connection *record, int free_buffer) {
    // With free_buffer 0 the pointers are dropped but the memory is not released, which suits only
    // a buffer that something else still holds.
    if (free_buffer) std::free(record->back_buffer);
    record->back_buffer = record->back_ptr = nullptr;
    record->back_count = record->back_size = 0;
    if (con_is_class(record, "clipboardConnection")) record->read_pos = record->write_pos = 0;
}

// ---- description ----

s_object *con_describe(s_connection *record, evaluator_record *ev) {
    // Builds a list with a labelled character vector first, followed by an integer vector for each
    // side in use, so it has one to three components.
    static const char *const states[] = {"Closed", "Read", "Write", "Read/Write"};
    static const char *const prompts[] = {"Ready", "Prompted", "Never"};
    static const char *const actions[] = {"Close", "Ignore"};
    s_connection *r = record;
    bool has_read = r->read_tag >= 1 || r->read_stream;
    bool has_write = r->write_tag >= 1 || r->write_stream;
    long n = 1 + (has_read ? 1 : 0) + (has_write ? 1 : 0);
    s_object *result = alcvec(S_MODE_LIST, n, ev);

    char flags[32];
    std::snprintf(flags, sizeof flags, "%x", static_cast<unsigned>(r->open_flags));
    char session[32];
    if (con_is_class(r, "pipe") || r->session == connection_session_id())
        std::snprintf(session, sizeof session, "Current");
    else
        std::snprintf(session, sizeof session, "Old(%d)", r->session);
    const char *io;
    // Negative flags are treated as having no bits set, which makes the access text "None". The
    // order of the tests below matters: truncation is named ahead of the other write flags, and
    // non-blocking with append is tried before non-blocking alone.
    int32_t bits = r->open_flags < 0 ? 0 : r->open_flags;
    if (!(bits & CON_BOTH)) io = "None";
    else if ((bits & CON_BOTH) == CON_READ) io = "Read only";
    else if (bits & CON_TRUNCATE) io = "Truncate";
    else if ((bits & CON_NONBLOCK) && (bits & CON_APPEND)) io = "NB & Append";
    else if (bits & CON_NONBLOCK) io = "Non-Block";
    else io = "Append";
    // Runs in parallel with the labels below, so an entry added to one needs its partner at the
    // same index in the other. State values out of range fall back to the first name.
    const char *texts[9] = {r->description ? r->description : "",
                            r->class_name ? r->class_name : "<NO CLASS>",
                            r->mode ? r->mode : "<NO MODE>",
                            flags,
                            states[r->state >= 0 && r->state <= 3 ? r->state : 0],
                            prompts[r->prompt_state >= 0 && r->prompt_state <= 2 ? r->prompt_state : 0],
                            actions[r->error_action == CON_ERR_IGNORE ? 1 : 0],
                            session,
                            io};
    static const char *const labels[9] = {"", "class", "mode", "", "current", "prompt", "error",
                                          "session", "i/o"};
    s_object *description = alcvec(S_MODE_CHAR, 9, ev);
    s_object *names = alcvec(S_MODE_CHAR, 9, ev);
    for (int i = 0; i < 9; i++) {
        description->value.String[i] = c_s_cpy(texts[i], ev);
        names->value.String[i] = c_s_cpy(labels[i], ev);
    }
    // A plain vector with a "names" component (not ".Names") is a structure
    // whose class follows from nothing: it stays "structure".
    store_attribute(description, "names", names, nullptr, ev);
    description->name = make_name("Description", ev)->value.Char;
    result->value.tree[0] = description;
    long k = 1;
    for (int side = 0; side < 2; side++) {
        bool reading = side == 0;
        // The index k advances only for sides present, so a connection open only for writing has
        // its Write component directly after the description.
        if (reading ? !has_read : !has_write) continue;
        s_object *v = alcvec(S_MODE_INT, 3, ev);
        s_object *vn = alcvec(S_MODE_CHAR, 3, ev);
        S_newio_stream *stream = reading ? r->read_stream : r->write_stream;
        long pos = reading ? r->read_pos : r->write_pos;
        int32_t state = reading ? CON_STATE_READ : CON_STATE_WRITE;
        // While a direction is active its stored position lags behind, so the stream is asked.
        // Otherwise the position stored earlier is shown.
        if (r->state == state && stream && !is_clip_stream(stream)) pos = S_newio_ftell(stream);
        v->value.Long[0] = reading ? r->read_fd : r->write_fd;
        v->value.Long[1] = reading ? r->read_tag : r->write_tag;
        v->value.Long[2] = static_cast<int32_t>(pos);
        static const char *const side_labels[3] = {"fd", "tag", "pos"};
        for (int i = 0; i < 3; i++) vn->value.String[i] = c_s_cpy(side_labels[i], ev);
        store_attribute(v, "names", vn, nullptr, ev);
        v->name = make_name(reading ? "Read" : "Write", ev)->value.Char;
        result->value.tree[k++] = v;
    }
    return result;
}

// Prints one line about the record and changes nothing in it. Without an evaluator error stream it
// uses the general one.
void DCON(s_connection *record, evaluator_record *ev) {
    S_newio_stream *err = ev && ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
    if (!record) {
        S_newio_fputs("<Null connection pointer>\n", err);
        return;
    }
    S_newio_fprintf(err, "%s \"%s\": flags %x, state %d, read fd %d tag %d, write fd %d tag %d\n",
                    con_class_name(record), record->description ? record->description : "",
                    static_cast<unsigned>(record->open_flags), record->state, record->read_fd,
                    record->read_tag, record->write_fd, record->write_tag);
}

// ---- backing up over lines ----

s_object *s_backup_lines(s_object *connection, long lines, long position, int as_text,
                         evaluator_record *ev) {
    // Looks for the start of the line that lies the given number of lines before position, reading
    // the file backwards in blocks. It returns that offset or the text from there up to position,
    // and leaves the connection standing at the offset.
    int opened = 0;
    s_connection *r = object_to_connection(connection, CON_BOTH, &opened, ev);
    // A connection opened by this call is treated as writing; one already open keeps its last
    // direction.
    int side = opened ? 2 : (r->state == CON_STATE_WRITE ? 2 : 1);
    S_newio_stream *stream = side == 2 ? r->write_stream : r->read_stream;
    if (!stream) stream = r->read_stream ? r->read_stream : r->write_stream;
    long found = 0, result = 0, end = position;
    char piece[512];
    while (end > 0) {
        // Blocks end where the previous one began. From position 1300 they cover 788 to 1300, 276
        // to 788 and 0 to 276.
        long start = end > static_cast<long>(sizeof piece) ? end - static_cast<long>(sizeof piece) : 0;
        long want = end - start;
        ok_seek(stream, start, SEEK_SET, r->description, ev);
        long got = S_newio_fread(piece, 1, static_cast<size_t>(want), stream);
        if (got < 0) io_err("reading bytes", stream, ev);
        bool done = false;
        for (long i = got - 1; i >= 0; i--) {
            // One newline more than the line count is needed, because the one just before position
            // ends the last line. In three lines "a", "b", "c" of two bytes each, with position 6
            // and one line wanted, newlines at 5 and 3 are counted and the result is 4, the start
            // of "c".
            if (piece[i] == '\n' && ++found == lines + 1) {
                result = start + i + 1;
                done = true;
                break;
            }
        }
        if (done) break;
        end = start;
        // If the file has too few lines, the search runs out and the answer is its beginning.
        result = 0;
    }
    s_object *value;
    if (as_text) {
        std::string text;
        if (position > result) {
            text.resize(static_cast<size_t>(position - result));
            ok_seek(stream, result, SEEK_SET, r->description, ev);
            long got = S_newio_fread(text.data(), 1, text.size(), stream);
            text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        }
        value = alcvec(S_MODE_CHAR, 1, ev);
        value->value.String[0] = c_s_cpy(text.c_str(), ev);
    } else {
        value = alcvec(S_MODE_INT, 1, ev);
        value->value.Long[0] = static_cast<int32_t>(result);
    }
    // The reads above moved the stream directly, so this puts it at the result and brings the
    // stored position of that side up to date.
    con_seek(r, result, SEEK_SET, side, ev);
    return value;
}

// ---- S-callable ----

extern "C" {

S_EXPORT s_object *s_c_push_back(s_object *strings, s_object *connection, s_object *newline) {
    evaluator_record *ev = S_evaluator;
    s_connection record;
    as_s_connection(&record, connection, ev);
    s_connection *live = live_connection_of(&record, ev);
    if (!live) s_error(ev, "not a valid connection object");
    if (!is_open_con(live, CON_READ, 0, ev)) con_err(live, "needs to be open for read to push back text");
    // Only a logical vector whose first value is exactly 1 asks for newlines; a missing argument
    // or any other value means none.
    int add = newline && newline->mode == S_MODE_LGL && newline->length > 0 && newline->value.Long[0] == 1;
    push_back_object(strings, live, add, ev);
    // The push-back changed the live record, so the S object is brought into line with it before
    // it is returned.
    set_connection_object(connection, live, ev);
    return connection;
}

S_EXPORT s_object *S_connection_get_flush_cr_flag(s_object *connection) {
    evaluator_record *ev = S_evaluator;
    s_connection record;
    as_s_connection(&record, connection, ev);
    s_connection *r = live_or(&record, ev);
    // A connection that is not open for writing, has no write stream or is the clipboard answers
    // false instead of raising an error.
    bool on = is_open_con(r, CON_WRITE, 0, ev) && r->write_stream && !is_clip_stream(r->write_stream) &&
              S_newio_get_flush_cr_flag(r->write_stream);
    s_object *value = alcvec(S_MODE_LGL, 1, ev);
    value->value.Long[0] = on ? 1 : 0;
    return value;
}

S_EXPORT s_object *S_connection_set_flush_cr_flag(s_object *connection, s_object *on) {
    evaluator_record *ev = S_evaluator;
    s_connection record;
    as_s_connection(&record, connection, ev);
    s_connection *r = live_or(&record, ev);
    // Under the same conditions as in the query above, the setting is skipped without an error.
    if (is_open_con(r, CON_WRITE, 0, ev) && r->write_stream && !is_clip_stream(r->write_stream)) {
        int flag = on && on->length > 0 && on->value.Long[0] == 1;
        S_newio_set_flush_cr_flag(r->write_stream, flag);
    }
    return S_void;
}

}  // extern "C"
