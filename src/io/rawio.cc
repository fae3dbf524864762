// Raw binary I/O, descriptor connections, and saving and reopening the
// session's connections and sinks across a reload.  A reloaded record is
// rebuilt from the saved scalar fields and texts; no pointer of the old
// process is used.
#include "io/rawio.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "core/core.h"
#include "io/connection_table.h"
#include "io/sinks.h"
#include "io/streams.h"
#include "platform/platform.h"
#include "storage/storage_types.h"

namespace {

// Closes a connection opened for one raw transfer, also when an error
// unwinds; a mapped read keeps it open (release).
struct opened_guard {
    // Null means there is nothing to close: the connection was open beforehand, or a mapping has
    // taken it over.
    s_connection *live = nullptr;
    evaluator_record *ev = nullptr;
    ~opened_guard() {
        if (live) close_connection(live, ev);
    }
    void release() { live = nullptr; }
};

const char *mode_text(long mode, evaluator_record *ev) { return token_name(mode, ev); }

// Rejects modes without a positive size, and strings, lists and structures, whose elements are
// pointers that would mean nothing in a file. Among the language modes only leaf tokens pass.
bool raw_mode_ok(long mode) {
    if (mode_size(mode) <= 0 || mode == S_MODE_CHAR) return false;
    if (mode < S_MODE_FIRST_LANGUAGE) return mode != S_MODE_LIST && mode != S_MODE_STRUCTURE;
    return mode <= S_MODE_LAST_LANGUAGE && (token_info(mode) & TOKEN_IS_LEAF);
}

// The read descriptor is preferred when there are two. The mask 0xF000 picks the file type out of
// the mode, and 0x8000 is a regular file; a failed stat counts as not regular.
bool is_regular(s_connection *r) {
    s_file_status st;
    int fd = r->read_fd >= 0 ? r->read_fd : r->write_fd;
    if (fd < 0 || con_stat_fd(fd, &st) != 0) return false;
    return (st.mode & 0xF000) == 0x8000;
}

// Opens the connection argument; a connection opened here is guarded.
s_connection *open_raw(s_object *object, int32_t flags, s_connection *default_con,
                       opened_guard &guard, evaluator_record *ev) {
    // open_connection reports here whether it opened the connection itself. Only then does the
    // guard receive it, so a connection that was open before the transfer stays open after it.
    int opened = 0;
    int *here = &opened;
    s_connection *live = open_connection(nullptr, object, flags, here, default_con, ev);
    int32_t side = flags & CON_BOTH;
    if (!live || !is_open_con(live, side, 0, ev))
        s_error(ev, "Failed to open the connection \"%s\"",
                live && live->description ? live->description : "");
    if (opened) {
        guard.live = live;
        guard.ev = ev;
    }
    return live;
}

s_object *raw_write(s_object *args, evaluator_record *ev) {
    if (args->length < 2) s_error(ev, "Not enough arguments to .Internal");
    s_object *data = args->value.tree[0];
    if (!raw_mode_ok(data->mode)) s_error(ev, "Illegal mode (%s) for raw I/O", mode_text(data->mode, ev));
    long size = mode_size(data->mode);
    opened_guard guard;
    s_connection *live = open_raw(args->value.tree[1], CON_BINARY | CON_WRITE,
                                  ev->stdout_connection, guard, ev);
    ok_for_write(live, 1, 0, ev);
    S_newio_stream *stream = live->write_stream;
    long n = data->length;
    // fwrite counts whole items, not bytes, so wrote compares directly with n. An empty object
    // skips the call.
    size_t wrote = n > 0 ? S_newio_fwrite(data->value.Ptr, static_cast<size_t>(size),
                                          static_cast<size_t>(n), stream)
                         : 0;
    if (n > 0 && wrote == 0) io_err("raw data read", stream, ev);
    else if (static_cast<long>(wrote) < n)
        s_warning(ev, "tried to write %ld items of mode \"%s\"; only wrote %ld", n,
                  mode_text(data->mode, ev), static_cast<long>(wrote));
    // The guard does not close a connection that was already open, so without this flush the items
    // could stay behind in its buffer.
    S_newio_fflush(stream);
    return blt_in_NULL;
}

}  // namespace

// A mapping can only start at a page boundary, so it begins at the page that holds position, and
// the returned address is moved up by the difference. With pages of 4096 bytes, position 10000 and
// 100 items of 8 bytes, start is 8192, the difference 1808 and the length 2608. The address points
// inside the mapping, so it is good only while *map lasts.
void *map_stream_at(S_newio_stream *stream, long position, long count, long size, const char *path,
                    s_mmap **map, evaluator_record *ev) {
    long page = S_page_size();
    long start = position - position % page;
    size_t length = static_cast<size_t>(count * size + (position - start));
    // The system refuses an empty mapping, so zero items at a page boundary still map one byte.
    if (length == 0) length = 1;
    int32_t protection = s_switches.map_protection;
    if (path && QvAccess(path, 2) != 0) protection = 1;  // read only
    *map = alloc_mmap(length, protection, s_switches.map_read_type, stream, S_newio_fileno(stream), start,
                      path, ev);
    return (*map)->address + (position - start);
}

// Wraps the bytes at the stream's present position in an object without reading them. The stream
// is not moved past them; raw_read does that afterwards. length must not run past the end of the
// file, which raw_read sees to beforehand.
s_object *map_stream_data(S_newio_stream *stream, long mode, long length, const char *path,
                          evaluator_record *ev) {
    long size = mode == S_MODE_RAW ? 1 : mode_size(mode);
    long position = S_newio_ftell(stream);
    // Dividing LONG_MAX by size tests the byte count for overflow without computing it. position
    // must be a multiple of size so that the elements are aligned in the mapping.
    if (position < 0 || length < 0 || length > LONG_MAX / size || position % size != 0)
        s_error(ev, "internal error: failed to map to file (mode \"%s\", length %ld)", token_name(mode, ev),
                length);
    s_mmap *map = nullptr;
    void *address = map_stream_at(stream, position, length, size, path ? make_name(path, ev)->value.Char : nullptr,
                                  &map, ev);
    // The object is made empty and then pointed at the mapping. The map record goes in beside the
    // address, so the object carries what its values depend on.
    s_object *object = alcvec(mode, 0, ev);
    object->map = map;
    object->value.Ptr = address;
    object->nalloc = static_cast<int32_t>(length);
    object->length = static_cast<int32_t>(length);
    return object;
}

namespace {

// The size of the stream's file; the stream is put back at position.
long stream_end(S_newio_stream *stream, long position) {
    // This needs a stream that can seek, and raw_read calls it only for regular files. Going back
    // to position matters because the read or mapping starts from there.
    S_newio_fseek(stream, 0, SEEK_END);
    long end = S_newio_ftell(stream);
    S_newio_fseek(stream, position, SEEK_SET);
    return end;
}

s_object *raw_read(s_object *args, bool map, evaluator_record *ev) {
    if (args->length < 3) s_error(ev, "Not enough arguments to .Internal");
    // The second argument is a template: its mode sets the element type, and its length is the
    // count when the third argument is negative.
    s_object *tmpl = args->value.tree[1];
    opened_guard guard;
    s_connection *live = open_raw(args->value.tree[0], CON_BINARY | CON_READ,
                                  ev->stdin_connection, guard, ev);
    ok_for_read(live, 1, 0, ev);
    long mode = tmpl->mode;
    if (!raw_mode_ok(mode)) s_error(ev, "Illegal mode (%s) for raw I/O", mode_text(mode, ev));
    long size = mode_size(mode);
    long n = long_value(args->value.tree[2], nullptr, ev);
    S_newio_stream *stream = live->read_stream;
    bool regular = is_regular(live);
    // Pushed-back bytes come before what the stream still holds. They are not in the file, so a
    // requested mapping leaves them out; setting back to 0 below changes only this local count.
    long back = live->back_count;
    if (map && back > 0) {
        s_warning(ev, "%ld items of push back ignored in mapping object to file", back);
        back = 0;
    }
    long position = regular ? S_newio_ftell(stream) : 0;
    // The file's size, found once when the count or the mapping needs it.
    long known_end = -1;
    auto file_end = [&] {
        if (known_end < 0) known_end = stream_end(stream, position);
        return known_end;
    };
    // A negative count asks for the template's length or, with an empty template, for all that is
    // left: the pushed-back bytes plus the rest of a regular file. A total of 20 bytes with 8-byte
    // elements gives 2, and the 4 bytes over bring a warning.
    if (n < 0) {
        if (tmpl->length >= 1) {
            n = tmpl->length;
        } else {
            if (!regular && back == 0)
                con_err(live, "can't read all the data: file size not defined for this connection");
            long total = back;
            if (regular) total += file_end() - position;
            if (total % size != 0)
                s_warning(ev,
                          "File size (%ld) not a multiple of data size (%ld) for mode \"%s\"; last "
                          "data will be lost",
                          total, size, mode_text(mode, ev));
            n = total / size;
        }
    }
    if (map && !regular)
        s_warning(ev, "Can't memory map: not a regular file (will read without mapping)");
    else if (map && position % size != 0)
        s_warning(ev, "Can't memory map: position %ld not a multiple of the data size (will read without mapping)",
                  position);
    // A plain read is mapped too when it is larger than map_threshold bytes and nothing is pushed
    // back. The product is taken in double so that a large count cannot overflow.
    bool do_map = regular && position % size == 0 &&
                  (map || (back == 0 && static_cast<double>(n) * size > s_switches.map_threshold));
    if (do_map) {
        // Only whole elements before the end are mapped: pages past it
        // cannot be touched.  As a read does, the stream moves past what
        // was taken, to the end when fewer than asked were left there.
        long end = file_end();
        // With position 0, 20 bytes and 8-byte elements, whole is 2. Asking for 2 leaves the
        // stream at 16; asking for 3 warns, maps 2 and leaves it at 20.
        long whole = end > position ? (end - position) / size : 0;
        long after;
        if (n <= whole) {
            after = position + n * size;
        } else {
            s_warning(ev, "Asked for %ld items of mode \"%s\" (%ld bytes each); only got %ld", n,
                      mode_text(mode, ev), size, whole);
            n = whole;
            after = end > position ? end : position;
        }
        s_object *mapped = map_stream_data(stream, mode, n, live->description, ev);
        guard.release();  // the mapping keeps the connection open
        // The seek has to follow the mapping, because map_stream_data takes its start from the
        // stream's present position.
        ok_seek(stream, after, SEEK_SET, live->description, ev);
        return mapped;
    }
    s_object *result = alcvec(mode, n, ev);
    char *bytes = static_cast<char *>(result->value.Ptr);
    long from_back = 0;
    if (back > 0 && n > 0) {
        from_back = back / size;
        if (from_back > n) from_back = n;
        if (from_back > 0) {
            // The bytes are copied out before pop_back_text gives them up.
            std::memcpy(bytes, live->back_ptr, static_cast<size_t>(from_back * size));
            pop_back_text(live, from_back * size, ev);
        }
    }
    long want = n - from_back, got = 0;
    if (want > 0) {
        got = S_newio_fread(bytes + from_back * size, static_cast<size_t>(size),
                            static_cast<size_t>(want), stream);
        if (got < 0) {
            io_err("raw data read", stream, ev);
            got = 0;
        }
        if (got < want)
            s_warning(ev, "Asked for %ld items of mode \"%s\" (%ld bytes each); only got %ld", want,
                      mode_text(mode, ev), size, got);
    }
    // The vector was made for n elements; its length is cut to those that arrived, so a short read
    // exposes no unfilled ones.
    result->length = static_cast<int32_t>(from_back + got);
    return result;
}

}  // namespace

// The .Internal index picks the operation: 0 reads, 1 writes and 3 reads with a mapping asked for.
// Other values are errors.
extern "C" s_object *S_raw_io(s_object *, s_object *arglist, evaluator_record *ev) {
    long index = ev->internal_index;
    switch (index) {
    case 0: return raw_read(arglist, false, ev);
    case 3: return raw_read(arglist, true, ev);
    case 1: return raw_write(arglist, ev);
    default: s_error(ev, "invalid index (%ld) to .Internal for \"S_raw_io\"", index);
    }
}

// ---- descriptor connections ----

s_object *make_fd_connection(int descriptor, const char *mode, int blocking, evaluator_record *ev) {
    if (!mode || !*mode) mode = "r";
    int32_t flags = connection_mode(mode, blocking, ev);
    s_connection *r = new_s_connection(ev);
    char description[32];
    std::snprintf(description, sizeof description, "fd=%d", descriptor);
    r->description = con_intern(description);
    r->class_name = con_intern("fdConnection");
    r->Class = get_s_class("fdConnection", ev);
    r->session = connection_session_id();
    r->prompt_state = PROMPT_NEVER;
    r->error_action = CON_ERR_IGNORE;
    int32_t dir = flags & CON_BOTH;
    // The connection is served through a copy of the descriptor, its own:
    // closing it closes the copy alone, so a descriptor the engine did not
    // open (or one another connection holds, as the standard output's 1)
    // stays open for whoever owns it.
    int copy = QvDuplicateDescriptor(descriptor);
    if (copy < 0) {
        // Until update_connection has taken it, r belongs to this function, so each failure up to
        // there frees it before raising the error.
        free_s_connection(r);
        s_error(ev, "can't use descriptor %d: %s", descriptor, std::strerror(errno));
    }
    S_newio_stream *stream = S_newio_fdopen(copy, mode);
    // Given back when it cannot serve.
    if (!stream) {
        // errno is saved first, since closing the copy and freeing r may change it before the
        // message is made.
        int err = errno;
        QvCloseFile(copy);
        free_s_connection(r);
        s_error(ev, "can't use descriptor %d in mode \"%s\": %s", descriptor, mode, std::strerror(err));
    }
    note_open_descriptor(copy);
    descriptor = copy;
    // A connection for both directions has one descriptor and one stream on both sides.
    // reload_connections recognizes such a record by its equal descriptors.
    if (dir & CON_READ) {
        r->read_fd = descriptor;
        r->read_stream = stream;
    }
    if (dir & CON_WRITE) {
        r->write_fd = descriptor;
        r->write_stream = stream;
    }
    r->mode = con_intern(mode);
    r->state = dir == CON_WRITE ? CON_STATE_WRITE : CON_STATE_READ;
    r->open_flags = 0;
    // update_connection may return a record other than r. r is then surplus and is freed, and the
    // state is set again below on the record that stays.
    s_connection *live = update_connection(r, flags, ev);
    if (!lookup_connection(live, ev))
        s_error(ev, "fd connection not saved, con=%p, p=%p", static_cast<void *>(r),
                static_cast<void *>(live));
    if (live != r) free_s_connection(r);
    live->state = dir == CON_WRITE ? CON_STATE_WRITE : CON_STATE_READ;
    return connection_to_object(live, ev);
}

extern "C" s_object *S_fd_connection(s_object *descriptor, s_object *mode, s_object *blocking) {
    evaluator_record *ev = S_evaluator;
    if (!descriptor || (descriptor->mode != S_MODE_INT && descriptor->mode != S_MODE_LGL) ||
        descriptor->length < 1)
        s_error(ev, "First argument must be the integer file descriptor.");
    int fd = descriptor->value.Long[0];
    if (fd < 0) s_error(ev, "Illegal value for the file descriptor, fd=%d.", fd);
    if (!mode || mode->mode != S_MODE_CHAR || mode->length < 1)
        s_error(ev, "The open argument must be a character string.");
    if (!blocking || blocking->mode != S_MODE_LGL || blocking->length < 1)
        s_error(ev, "The blocking argument must be a logical value.");
    const char *m = mode->value.String[0] ? mode->value.String[0] : "";
    // Only a stored 1 counts as blocking, so a missing value gives a non-blocking connection.
    return make_fd_connection(fd, m, blocking->value.Long[0] == 1, ev);
}

// ---- saving for a reload ----

namespace {

// audit_stream is tested for null first; otherwise a read-only connection, whose write_stream is
// null, would match an audit stream that is not set.
bool is_standard(const s_connection *r) {
    return r->read_stream == S_newio_stdin || r->write_stream == S_newio_stdout ||
           r->write_stream == S_newio_stderr || (audit_stream && r->write_stream == audit_stream);
}

struct dump_walk {
    evaluator_record *ev;
    std::vector<s_connection *> keep;
};

// Chooses what is carried over a reload. Standard, clipboard and closed connections are left out,
// and so are those of another session unless they are pipes. connections_for_dump and
// connections_keep_over_exec share this test, so that the descriptors kept open are those of the
// saved records.
void collect(s_connection *live, void *data) {
    auto *w = static_cast<dump_walk *>(data);
    if (is_standard(live) || con_is_class(live, "clipboardConnection")) return;
    if (live->session != connection_session_id() && !con_is_class(live, "pipe")) return;
    if (!is_open_con(live, 0, 0, w->ev)) return;
    w->keep.push_back(live);
}

}  // namespace

s_object *connections_for_dump(evaluator_record *ev) {
    dump_walk w{ev, {}};
    for_each_live_connection(collect, &w);
    // One slot more than there are connections: the last holds the counters, which
    // reload_connections recognizes by their integer mode.
    s_object *result = alcvec(S_MODE_LIST, static_cast<long>(w.keep.size()) + 1, ev);
    for (size_t i = 0; i < w.keep.size(); i++) {
        s_connection *r = w.keep[i];
        // Output still in the stream's buffer would be lost with the old process, so it is written
        // out before the position is taken.
        if (r->write_stream && !is_clip_stream(r->write_stream)) S_newio_fflush(r->write_stream);
        if (r->read_stream) con_seek(r, 0, SEEK_CUR, 1, ev);
        if (r->write_stream) con_seek(r, 0, SEEK_CUR, 2, ev);
        if (r->read_stream && r->state == CON_STATE_READ && !is_clip_stream(r->read_stream)) {
            long pos = S_newio_ftell(r->read_stream);
            // A stream without a position, such as a pipe, gives a negative value and keeps the
            // recorded one. This has to come before connection_to_object, so that the saved record
            // carries the new position.
            if (pos >= 0) r->read_pos = pos;
        }
        if (r->write_stream && r->state == CON_STATE_WRITE && !is_clip_stream(r->write_stream)) {
            long pos = S_newio_ftell(r->write_stream);
            if (pos >= 0) r->write_pos = pos;
        }
        s_object *object = connection_to_object(r, ev);
        // Unread push back is saved as a list of two: the record and its text. reload_connections
        // tells such a pair from a plain record by its first element being a list itself.
        if (r->back_count > 0) {
            s_object *pair = alcvec(S_MODE_LIST, 2, ev);
            pair->value.tree[0] = object;
            s_object *text = alcvec(S_MODE_CHAR, 1, ev);
            std::string unread(r->back_ptr, static_cast<size_t>(r->back_count));
            text->value.String[0] = c_s_cpy(unread.c_str(), ev);
            pair->value.tree[1] = text;
            object = pair;
        }
        result->value.tree[i] = object;
    }
    s_object *counters = alcvec(S_MODE_INT, 2, ev);
    counters->value.Long[0] = descriptor_tag_table_size();
    counters->value.Long[1] = connection_tag_counter();
    result->value.tree[w.keep.size()] = counters;
    return result;
}

void connections_keep_over_exec(evaluator_record *ev) {
    dump_walk w{ev, {}};
    for_each_live_connection(collect, &w);
    for (s_connection *r : w.keep) {
        // Descriptors 0 to 2 and the -1 of an unused side are passed over. The others must stay
        // open across the exec, because the new process wraps them again under the same numbers.
        if (r->read_fd >= 3) QvSetCloseOnExec(r->read_fd, false);
        if (r->write_fd >= 3) QvSetCloseOnExec(r->write_fd, false);
    }
}

s_object *sinks_for_dump(evaluator_record *ev) {
    static const char *const names[] = {"input", "output", "message"};
    sink_stack_entry *tops[] = {ev->stdin_sinks, ev->stdout_sinks, ev->stderr_sinks};
    s_object *result = alcvec(S_MODE_LIST, 6, ev);
    for (int k = 0; k < 3; k++) {
        long n = 0;
        // Counting stops at the entry with nothing below it, so the bottom of each stack is not
        // saved: three entries give n = 2.
        for (sink_stack_entry *e = tops[k]; e && e->below; e = e->below) n++;
        if (n == 0) {
            result->value.tree[2 * k] = blt_in_NULL;
            result->value.tree[2 * k + 1] = blt_in_NULL;
            continue;
        }
        s_object *tags = alcvec(S_MODE_INT, n, ev);
        s_object *closes = alcvec(S_MODE_LGL, n, ev);
        long i = 0;
        for (sink_stack_entry *e = tops[k]; e && e->below; e = e->below, i++) {
            s_connection *c = e->connection;
            // The tag is the key under which reload_connections enters the connection again, the
            // read tag before the write tag. Both places must choose in this order, or
            // reload_sinks will not find the connection. A tag of 0 means it is not open.
            int32_t tag = c ? (c->read_tag ? c->read_tag : c->write_tag) : 0;
            if (!tag)
                s_error(ev, "internal error: save number %d for %s not an open connection",
                        static_cast<int>(i + 1), names[k]);
            tags->value.Long[i] = tag;
            closes->value.Long[i] = e->close_when_popped ? 1 : 0;
        }
        result->value.tree[2 * k] = tags;
        result->value.tree[2 * k + 1] = closes;
    }
    return result;
}

// ---- reopening in the reloaded process ----

namespace {

const char *text_of(s_object *x) {
    return x && x->mode == S_MODE_CHAR && x->length >= 1 && x->value.String[0] ? x->value.String[0]
                                                                              : "";
}

// A fresh record from the saved object: texts from its components, only the
// scalar words from the saved parameter bytes.
s_connection *record_from_saved(s_object *object, evaluator_record *ev) {
    if (!object || object->mode != S_MODE_LIST || object->length < 2) return nullptr;
    s_object *params = object->value.tree[1];
    if (!params || params->mode != S_MODE_RAW ||
        params->length < static_cast<long>(sizeof(s_connection)))
        return nullptr;
    // The saved bytes go into a local copy, whose pointers belong to the old process and must not
    // be followed. The length test above keeps the copy within the saved vector.
    s_connection saved;
    std::memcpy(&saved, params->value.Raw, sizeof saved);
    s_connection *r = new_s_connection(ev);
    take_saved_connection(r, object, saved, "file");
    if (!r->description) r->description = con_intern("");
    r->Class = get_s_class(r->class_name, ev);
    r->error_action = saved.error_action;
    r->read_pos = saved.read_pos;
    r->write_pos = saved.write_pos;
    r->prompt_state = saved.prompt_state;
    r->wait_input = saved.wait_input;
    // The record joins the present session; otherwise collect would leave it out of the next save,
    // unless it were a pipe.
    r->session = connection_session_id();
    return r;
}

S_newio_stream *rewrap(int fd, const char *mode, const char *kind, const char *description,
                       evaluator_record *ev) {
    // A descriptor that is gone only brings a warning: the caller sees null and marks that side
    // with -1.
    S_newio_stream *s = fd >= 0 ? S_newio_fdopen(fd, mode) : nullptr;
    if (!s)
        s_warning(ev, "coudn't reload the %s connection for \"%s\"; will treat as closed", kind,
                  description);
    return s;
}

}  // namespace

// Expects the descriptors to be open under their old numbers, as connections_keep_over_exec
// arranges. It has to run before reload_sinks, which looks its connections up in the table filled
// here. A record that cannot be restored is skipped and the others go on.
void reload_connections(s_object *saved, s_object *counters, evaluator_record *ev) {
    if (!saved || saved->mode != S_MODE_LIST) return;
    long count = saved->length;
    s_object *last = count > 0 ? saved->value.tree[count - 1] : nullptr;
    if (last && last->mode == S_MODE_INT) {
        if (!counters) counters = last;
        count--;
    }
    if (counters && counters != blt_in_NULL && counters->mode == S_MODE_INT &&
        counters->length >= 2) {
        int size = counters->value.Long[0];
        if (size > 0) set_descriptor_tag(size - 1, descriptor_tag(size - 1));
        set_connection_tag_counter(counters->value.Long[1]);
    }
    for (long i = 0; i < count; i++) {
        s_object *element = saved->value.tree[i];
        s_object *object = element, *back = nullptr;
        if (element && element->mode == S_MODE_LIST && element->length == 2 &&
            element->value.tree[0] && element->value.tree[0]->mode == S_MODE_LIST) {
            object = element->value.tree[0];
            back = element->value.tree[1];
        }
        s_connection *r = record_from_saved(object, ev);
        if (!r) continue;
        const char *desc = r->description ? r->description : "";
        bool shared = r->read_fd >= 0 && r->read_fd == r->write_fd;
        const char *mode = r->mode && *r->mode ? r->mode : "r";
        // "*" is replaced by a mode that fits the descriptors: "r+" when both sides share one,
        // otherwise "r".
        if (std::strcmp(mode, "*") == 0) mode = shared ? "r+" : "r";
        if (r->read_fd >= 0) {
            r->read_stream = rewrap(r->read_fd, mode, "read", desc, ev);
            if (r->read_stream) {
                set_descriptor_tag(r->read_fd, r->read_tag);
                set_open_file(r->read_stream);
            } else {
                r->read_fd = -1;
            }
        }
        if (r->write_fd >= 0) {
            // Both sides of a shared descriptor get the same stream; two streams would buffer
            // separately and lose track of the one file position.
            if (shared && r->read_stream) {
                r->write_stream = r->read_stream;
            } else {
                r->write_stream = rewrap(r->write_fd, mode, "write", desc, ev);
                if (r->write_stream) {
                    set_descriptor_tag(r->write_fd, r->write_tag);
                    set_open_file(r->write_stream);
                } else {
                    r->write_fd = -1;
                }
            }
        }
        S_newio_stream *any = r->read_stream ? r->read_stream : r->write_stream;
        if (any) {
            r->file_status = static_cast<s_file_status *>(std::calloc(1, sizeof(s_file_status)));
            if (r->file_status && con_stat_fd(S_newio_fileno(any), r->file_status) != 0)
                s_warning(ev, "file stat of \"%s\" failed: \"%s\"", desc, std::strerror(errno));
        }
        int32_t key = r->read_stream ? r->read_tag : r->write_tag;
        if (!any || !key) {
            free_s_connection(r);
            continue;
        }
        s_connection *live = static_cast<s_connection *>(S_ok_calloc(1, sizeof(s_connection), ev));
        *live = *r;
        free_s_connection(r);
        // The connection is entered under its old tag, so that what was saved by tag, such as the
        // sinks, still finds it.
        connection_table_enter(key, live);
        if (live->file_status && live->file_status->inode) inode_enter(live, 0, ev);
        if (back && back->mode == S_MODE_CHAR && back->length >= 1)
            push_back_text(text_of(back), live, 0, 0, ev);
        if (con_is_class(live, "file")) {
            // The old stream may have read ahead, so the descriptor's own offset can lie past the
            // point the session had reached. The position saved for the current direction corrects
            // this.
            if (live->state == CON_STATE_READ && live->read_stream)
                ok_seek(live->read_stream, live->read_pos, SEEK_SET, "reloading connection for read", ev);
            else if (live->state == CON_STATE_WRITE && live->write_stream)
                ok_seek(live->write_stream, live->write_pos, SEEK_SET, "reloading connection for write", ev);
            else
                s_warning(ev,
                          "internal error: connection \"%s\" for reload supposed to be open but "
                          "current mode is %ld (not 1 or 2)",
                          desc, static_cast<long>(live->state));
        }
    }
}

void reload_sinks(s_object *saved, evaluator_record *ev) {
    if (!saved || saved == blt_in_NULL || saved->length == 0) return;
    if (saved->mode != S_MODE_LIST || saved->length != 6)
        s_error(ev, "internal error: bad object from saved sinks");
    static const char *const names[] = {"input", "output", "message"};
    for (int k = 0; k < 3; k++) {
        s_object *tags = saved->value.tree[2 * k];
        s_object *closes = saved->value.tree[2 * k + 1];
        if (!tags || tags == blt_in_NULL || tags->mode != S_MODE_INT) continue;
        // Saved from the top down: push from the bottom up.
        for (long i = tags->length - 1; i >= 0; i--) {
            // A throwaway record for the lookup, holding just the tag. The descriptors are set to
            // -1 because the zeros from {} would name descriptor 0.
            s_connection probe{};
            probe.read_tag = tags->value.Long[i];
            probe.read_fd = -1;
            probe.write_fd = -1;
            s_connection *live = lookup_connection(&probe, ev);
            if (!live) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "internal error: expected connection for reloading %s sinks not found",
                              names[k]);
                s_terminate(text);
            }
            // A closes vector that is missing or too short counts as FALSE.
            int close = closes && closes->mode == S_MODE_LGL && i < closes->length
                            ? closes->value.Long[i] == 1
                            : 0;
            // k has the meaning it has in sinks_for_dump: 0 for input, 1 for output and 2 for
            // messages.
            set_sink(k, live, nullptr, close, ev);
        }
    }
}
