// Opening and closing connections: from S objects or strings to records,
// the already-open test (also across objects, by device and inode), opening
// by class (file, fifo, pipe, text), closing one direction or both, and the
// session's temporary and scratch files.
#include "io/connections.h"

#include "core/core.h"
#include "io/io_state.h"
#include "io/readers.h"
#include "storage/storage.h"
#include "io/clipboard_connection.h"
#include "io/connection_table.h"
#include "io/io_hooks.h"
#include "io/messages.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// A pipe keeps its child's process id in session, so any nonzero value counts as current there;
// other classes must carry this session's id.
bool current_session(const s_connection *r) {
    return r->session && (con_is_class(r, "pipe") || r->session == connection_session_id());
}

// The top four bits of a file's mode hold its type: 0x1000 is a fifo, 0x8000 a regular file. A
// null status is neither.
bool is_fifo_status(const s_file_status *s) { return s && (s->mode & 0xF000) == 0x1000; }
bool is_regular_status(const s_file_status *s) { return s && (s->mode & 0xF000) == 0x8000; }

// Opens path as the engine's open flags ask.
int open_as(const char *path, int32_t flags) {
    qv_open_mode mode;
    // Read and write are each set for exactly that one direction; a request for both leaves the
    // two of them false.
    mode.read = (flags & CON_BOTH) == CON_READ;
    mode.write = (flags & CON_BOTH) == CON_WRITE;
    mode.append = flags & CON_APPEND;
    mode.create = flags & CON_CREATE;
    mode.truncate = flags & CON_TRUNCATE;
    mode.nonblock = flags & CON_NONBLOCK;
    return QvOpenWithMode(path, mode);
}

// Holds names for descriptors 0 to 2 only; ok_close checks that range before it asks.
const char *standard_name(int fd) {
    static const char *const names[] = {"standard input", "standard output", "standard error"};
    return names[fd];
}

void close_message(const char *format, int fd, evaluator_record *ev) {
    // Taken before anything else is called, because formatting and printing may change errno. The
    // format must take the descriptor, the error number and its text, in that order.
    int e = errno;
    char text[256];
    std::snprintf(text, sizeof text, format, fd, e, std::strerror(e));
    S_newio_stream *err = ev && ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
    print_message(text, 0, err, ev);
    S_newio_fputs("\n", err);
    S_newio_fflush(err);
}

// True when every direction asked for is open already. Flags that name no direction are held by
// any open record, and flags of 0 or less (closed, or not yet set) hold nothing.
bool holds(const s_connection *open, int32_t flags) {
    int32_t asked = flags & CON_BOTH;
    return open->open_flags > 0 && (open->open_flags & asked) == asked;
}

// Opens without truncating or creating, only to learn whether it can be opened.
void trial_open(const s_connection *record, int32_t flags, evaluator_record *ev) {
    const char *path = record->description;
    // Append, create and truncate are masked out, so the trial leaves the file's contents as they
    // are and makes no new file. The descriptor is closed again at once; what counts is the
    // system's reason when the open fails.
    int fd = open_as(path, flags & (CON_BOTH | CON_NONBLOCK));
    if (fd < 0)
        s_error(ev, "Couldn't open %s \"%s\" for \"%s\" (%s): %s", con_class_name(record), path,
                record->mode ? record->mode : "", open_mode_name(flags), std::strerror(errno));
    QvCloseFile(fd);
}

// Closes one direction. When both directions share a stream or a descriptor, the shared one stays
// open for the other side and only this side's fields are cleared. The values are read into locals
// first because clearing the side comes last.
void close_stream_side(s_connection *r, bool reading, evaluator_record *ev) {
    S_newio_stream *stream = reading ? r->read_stream : r->write_stream;
    S_newio_stream *other = reading ? r->write_stream : r->read_stream;
    int fd = reading ? r->read_fd : r->write_fd;
    int other_fd = reading ? r->write_fd : r->read_fd;
    if (stream && stream != other) ok_close(stream, 1, ev);
    if (fd >= 0 && fd != other_fd) forget_descriptor(fd, ev);
    clear_connection_sides(r, reading ? CON_READ : CON_WRITE, 1);
}

// Frees a live record when nothing of it stays open.
void free_live(s_connection *live, evaluator_record *ev) {
    if (live->file_status) {
        inode_remove(live->file_status, ev);
        std::free(live->file_status);
    }
    std::free(live->back_buffer);
    connection_forget_live(live);
    S_ok_free(live, ev);
}

}  // namespace

static S_newio_stream *open_stream(const char *path, const char *mode, int32_t flags,
                                   const char *note, s_connection *record, bool quiet,
                                   evaluator_record *ev);

namespace {

// Opens the record by its class unless it is open already, registers it, and makes the live record
// the current connection. The caller gets the live record, which may differ from the one passed
// in.
s_connection *open_record(s_connection *record, int32_t flags, int *opened_here,
                          evaluator_record *ev) {
    close_released_streams(ev);
    // A value of -1 means the flags were not set yet; only the bits other than the directions are
    // taken over, since no direction is open at this point.
    if (record->open_flags == -1) {
        record->open_flags = flags & ~CON_BOTH;
        if (!record->mode) record->mode = con_intern("");
    }
    int here = 0;
    if (is_open_con(record, flags, 1, ev)) {
        here = 0;
    } else if (flags & CON_BOTH) {
        if (con_is_class(record, "file")) {
            here = open_file_connection(record, flags, ev);
        } else if (con_is_class(record, "pipe")) {
            open_pipe_connection(record, flags, ev);
            here = 1;
        } else if (con_is_class(record, "fifo")) {
            here = open_fifo_connection(record, flags, ev);
        } else if (con_is_class(record, "textConnection")) {
            if (flags & CON_WRITE) s_error(ev, "text connections cannot be used for writing");
            // Nothing has to be opened for text, whose lines sit in the push-back text, but the
            // connection still counts as opened by this call.
            here = 1;
        } else {
            char text[256];
            std::snprintf(text, sizeof text, "no method for opening class \"%s\" (for %s)",
                          con_class_name(record), open_mode_name(flags));
            con_err(record, text);
        }
        // A named file is registered while it is opened. Pipes, text connections and scratch files
        // reach this point unregistered and are entered here.
        if (!lookup_connection(record, ev)) set_open(record, flags & CON_BOTH, ev);
    }
    if (opened_here) *opened_here = here;
    s_connection *live = update_connection(record, flags & CON_BOTH, ev);
    set_current_connection(live);
    return live;
}

const char *class_for_path(const char *path, evaluator_record *ev) {
    s_file_status st;
    // A path that does not exist counts as a file, so that opening it for writing can create it.
    if (con_stat_path(path, &st) != 0) return "file";
    uint32_t kind = st.mode & 0xF000;
    if (kind == 0x1000) return "fifo";
    // Character devices such as terminals are handled as files. Directories get an error of their
    // own, and what remains, such as sockets and block devices, the general one.
    if (kind == 0x8000 || kind == 0x2000) return "file";
    if (kind == 0x4000) s_error(ev, "\"%s\" is a directory", path);
    s_error(ev, "\"%s\" is neither a regular file nor a fifo", path);
}

// The string still belongs to the object. Null comes back for a missing object, one that is not of
// character mode, or one of length zero, so callers must test it.
char *first_string(s_object *object) {
    if (!object || object->mode != S_MODE_CHAR || object->length < 1) return nullptr;
    return object->value.String[0];
}

}  // namespace

// ---- opening ----

s_connection *open_connection(s_connection *record, s_object *object, int32_t flags,
                              int *opened_here, s_connection *default_con, evaluator_record *ev) {
    // The pointer value 1 is a marker, not a record: like null it asks for a record made here, and
    // it also tells the clipboard that the open is for a single operation.
    bool one_shot = record == reinterpret_cast<s_connection *>(1);
    bool made = record == nullptr || one_shot;
    if (made) record = new_s_connection(ev);
    if (opened_here) *opened_here = 0;
    if (object && !is_connection_object(object, ev)) {
        char *text = first_string(object);
        if (default_con && object->mode == S_MODE_CHAR && object->length == 1 && text && !*text) {
            *record = *default_con;
            // An empty string stands for the default connection, which is updated with no
            // directions asked; nothing is opened, so opened_here stays 0.
            s_connection *live = update_connection(record, 0, ev);
            if (made) free_s_connection(record);
            return live;
        }
        if (object->mode != S_MODE_CHAR)
            s_error(ev, "can't interpret object of class \"%s\" as a connection",
                    object->Class && object->Class->name ? object->Class->name : "");
        object = string_to_connection(object, nullptr, ev);
    }
    if (object) as_s_connection(record, object, ev);
    // The clipboard has one live record with opening rules of its own, so the record filled from
    // the object is dropped and the object is pointed at the live one.
    if (record->description && con_is_class(record, "clipboardConnection")) {
        if (made) free_s_connection(record);
        s_connection *clip = open_clipboard_for(flags, one_shot, opened_here, ev);
        if (object) set_connection_object(object, clip, ev);
        return clip;
    }
    if (!record->description) {
        if (!default_con) s_error(ev, "No valid connection and no default");
        *record = *default_con;
    }
    s_connection *live = open_record(record, flags, opened_here, ev);
    if (object) set_connection_object(object, live, ev);
    // A record made here is freed unless it became the live one; a record passed in stays with the
    // caller.
    if (made && record != live) free_s_connection(record);
    return live;
}

// With no default to fall back on, an object that gives no description ends in an error.
s_connection *object_to_connection(s_object *object, int32_t flags, int *opened_here,
                                   evaluator_record *ev) {
    return open_connection(nullptr, object, flags, opened_here, nullptr, ev);
}

s_connection *open_path_connection(const char *path, const char *class_name, const char *mode,
                                   int blocking, evaluator_record *ev) {
    int32_t flags = connection_mode(mode ? mode : "r", blocking, ev);
    s_connection *record = new_s_connection(ev);
    record->description = con_intern(path ? path : "");
    // Without a class name the kind of the existing path decides: a fifo on disk is opened as a
    // fifo, a missing path as a file.
    const char *cls = class_name ? class_name : class_for_path(path, ev);
    record->class_name = con_intern(cls);
    record->Class = get_s_class(cls, ev);
    record->mode = con_intern(mode ? mode : "r");
    s_connection *live;
    try {
        // An error leaves open_record by an exception, so the record made above is freed before
        // the exception is passed on.
        live = open_record(record, flags, nullptr, ev);
    } catch (...) {
        free_s_connection(record);
        throw;
    }
    if (record != live) free_s_connection(record);
    return live;
}

s_object *string_to_connection(s_object *strings, const char *class_name, evaluator_record *ev) {
    const char *path = first_string(strings);
    if (!path) path = "";
    const char *cls = class_name;
    if (cls) {
        // These are the classes a string can be turned into by name; the clipboard is reached only
        // without a class name.
        if (std::strcmp(cls, "file") && std::strcmp(cls, "pipe") && std::strcmp(cls, "fifo") &&
            std::strcmp(cls, "terminal"))
            s_error(ev, "Converting a string to connection class \"%s\" not defined", cls);
    } else {
        // The comparison ignores case, so "Clipboard" is the clipboard too. A file of that name
        // has to be asked for with the class \"file\".
        if (QvStrcasecmp(path, "clipboard") == 0) {
            if (!clipboard_record()) s_error(ev, "the clipboard connection is not available");
            return connection_to_object(clipboard_record(), ev);
        }
        cls = class_for_path(path, ev);
    }
    s_object *object = new_connection_object(cls, "", ev);
    // Component 0 of a connection object is its description; here it becomes a vector of the one
    // path string.
    object->value.tree[0] = alcvec(S_MODE_CHAR, 1, ev);
    object->value.tree[0]->value.String[0] = c_s_cpy(path, ev);
    return object;
}

s_object *make_connection(s_object *object, int32_t flags, const char *mode,
                          const char *class_name, evaluator_record *ev) {
    if (flags < 0) s_error(ev, "an integer mode %ld for connection; must be >= 0", static_cast<long>(flags));
    // An object of the wanted class is used as it is. Another connection is rebuilt in that class
    // from its description, and anything else is read as a string.
    bool of_class = object && object->Class && object->Class->name && class_name &&
                    std::strcmp(object->Class->name, class_name) == 0;
    if (!of_class) {
        if (object && is_connection_object(object, ev)) {
            s_object *d = object->value.tree[0];
            object = string_to_connection(d, class_name, ev);
        } else {
            object = string_to_connection(object, class_name, ev);
        }
    }
    // The object may be the value of a variable: its components are never
    // swapped here (the bindings counting them would lose track), the mode
    // reaches it through set_connection_object.
    s_connection record;
    as_s_connection(&record, object, ev);
    if (mode) record.mode = con_intern(mode);
    s_connection *live = lookup_connection(&record, ev);
    if (flags & CON_BOTH) {
        // When the file is open already, the local record has become a copy of the open one, so
        // the second lookup must find the live record.
        if (check_already_open(&record, flags, 1, ev)) {
            live = lookup_connection(&record, ev);
            if (!live) s_error(ev, "internal error: disagreement over whether it's already open");
            // The clipboard's used bit comes and goes with evaluations, so it is left out when the
            // flags are compared.
            if ((live->open_flags & ~CON_CLIP_USED) != flags && live->mode && mode &&
                std::strcmp(live->mode, mode) == 0 && !con_is_class(live, "clipboardConnection"))
                s_error(ev, "internal error: different open modes (%d, %d) from \"%s\"",
                        live->open_flags, flags, live->description);
            if ((flags & CON_BOTH) == CON_READ) ok_for_read(live, 1, 0, ev);
            else if ((flags & CON_BOTH) == CON_WRITE) ok_for_write(live, 1, 0, ev);
        } else {
            live = open_record(&record, flags, nullptr, ev);
        }
        // Opening a file both ways falls back to reading when it cannot be written. That counts as
        // a failure here, unless the mode begins with a star.
        if ((flags & CON_BOTH) == CON_BOTH && (live->open_flags & CON_BOTH) != CON_BOTH &&
            !(mode && mode[0] == '*'))
            s_error(ev, "no write permission");
    }
    set_connection_object(object, live ? live : &record, ev);
    return object;
}

// Finds the live connection that is writing path through a temporary. Such a file cannot be found
// by the inode of its path, which belongs to the old file or to none. Names are compared as
// strings, so "a" and "./a" do not match.
s_connection *written_anew(const char *path) {
    auto &replacing = io_st().replacing;
    if (replacing.empty()) return nullptr;
    struct search {
        const char *path;
        s_connection *found;
    } look{path, nullptr};
    // The function captures nothing, so it can be passed as a plain function pointer; path and
    // result travel through the data pointer, and the first match is kept.
    for_each_live_connection(
        [](s_connection *live, void *data) {
            auto *look = static_cast<search *>(data);
            auto &replacing = io_st().replacing;
            auto at = live->write_stream ? replacing.find(live->write_stream) : replacing.end();
            if (!look->found && at != replacing.end() && live->description &&
                std::strcmp(live->description, look->path) == 0)
                look->found = live;
        },
        &look);
    return look.found;
}

// Returns 1 when the record is served by a connection already open in the asked directions, and 0
// when the caller still has to open it. Requests that conflict with how the file is open end in an
// error. A result of 0 for a connection without a live record also resets it to a closed one of
// this session.
int check_already_open(s_connection *record, int32_t flags, int of_class, evaluator_record *ev) {
    if (!of_class && is_open_con(record, flags, 0, ev)) return 1;
    s_connection *live = lookup_connection(record, ev);
    if (live && current_session(live) && live->state >= CON_STATE_READ) {
        // The same connection: its open directions may be extended.
        if (holds(live, flags) && is_open_con(live, flags & CON_BOTH, 0, ev)) return 1;
        // A missing direction is not an error for the same connection: open_file_sides adds it to
        // the one that is open.
        return 0;
    }
    if (!live && record->description && *record->description && con_is_class(record, "file")) {
        s_file_status status;
        bool known = con_stat_path(record->description, &status) == 0;
        if (known || !io_st().replacing.empty()) {
            // The inode finds a file opened under another name; the name search catches one whose
            // new contents are still in a temporary.
            s_connection *open = known ? inode_lookup(&status, nullptr, ev) : nullptr;
            if (!open) open = written_anew(record->description);
            if (open && current_session(open) && con_is_class(open, con_class_name(record))) {
                if (!holds(open, flags)) {
                    // (A file being written anew may have no name yet.)
                    if (known) trial_open(record, flags, ev);
                    s_error(ev, "\"%s\" already opened for \"%s\": use reopen() to change it",
                            record->description, open_mode_name(open->open_flags));
                }
                // A request made from a mode (every mode that writes adds
                // CON_CREATE) says how the file is to be open; one that only
                // names the directions (writing an object to the connection)
                // takes the file as it was opened.
                bool from_mode = (flags & CON_CREATE) != 0 || !(flags & CON_WRITE);
                // A blocking request cannot share a connection opened non-blocking, nor the other
                // way round, because both would use the one open descriptor.
                if (from_mode && (flags & CON_NONBLOCK) != (open->open_flags & CON_NONBLOCK))
                    s_error(ev, "can't open \"%s\" for %s, file already opened for %s",
                            record->description, flags & CON_NONBLOCK ? "non-blocking" : "blocking",
                            open->open_flags & CON_NONBLOCK ? "non-blocking" : "blocking");
                // For the same reason a request to truncate cannot join a file opened to append:
                // the contents would not be what was asked for.
                if (from_mode && (flags & CON_WRITE) && (flags & CON_TRUNCATE) != (open->open_flags & CON_TRUNCATE))
                    s_error(ev, "can't open \"%s\" for %s, file already opened for %s",
                            record->description, flags & CON_TRUNCATE ? "truncate" : "append",
                            open->open_flags & CON_TRUNCATE ? "truncate" : "append");
                // Join the open connection: the record becomes a copy of it.
                *record = *open;
                return 1;
            }
        }
    }
    // The status pointer is dropped here, not freed, because it was not set up by this session.
    if (!current_session(record)) record->file_status = nullptr;
    record->session = connection_session_id();
    clear_connection_sides(record, CON_BOTH, 1);
    record->open_flags = 0;
    return 0;
}

static int open_file_sides(s_connection *record, s_connection *r, int32_t flags,
                           evaluator_record *ev);

int open_file_connection(s_connection *record, int32_t flags, evaluator_record *ev) {
    if (check_already_open(record, flags, 0, ev)) return 0;
    // If the connection is live, the new direction is opened on the live record, and
    // open_file_sides copies the result back to the caller's.
    s_connection *r = lookup_connection(record, ev);
    if (!r) r = record;
    bool allocated = false;
    if (!r->file_status) {
        r->file_status = static_cast<s_file_status *>(std::calloc(1, sizeof(s_file_status)));
        if (!r->file_status) s_error(ev, "Unable to obtain requested dynamic memory");
        // The result is not tested: a file about to be created has no status yet, and the zeroed
        // record then counts as neither fifo nor regular file.
        con_stat_path(r->description, r->file_status);
        allocated = true;
    }
    try {
        return open_file_sides(record, r, flags, ev);
    } catch (...) {
        // A failed open leaves no status behind on a record that is not live.
        if (allocated && !lookup_connection(r, ev)) {
            std::free(r->file_status);
            r->file_status = nullptr;
        }
        throw;
    }
}

// Opens the missing direction or both, then fills in descriptors, positions and registration. When
// a file open one way gets the other, its stream is closed and one stream for both takes its
// place. r is the live record if there is one, otherwise the caller's.
static int open_file_sides(s_connection *record, s_connection *r, int32_t flags,
                           evaluator_record *ev) {
    const char *path = r->description;
    int32_t dir = flags & CON_BOTH;
    if (dir == CON_READ) {
        if (!r->read_stream) {
            if (r->write_stream) {
                // The position has to be asked for while the stream is still open. The old side is
                // closed before the file is opened again, so what was buffered is written out, and
                // a file written anew has taken its name.
                long pos = S_newio_ftell(r->write_stream);
                close_stream_side(r, false, ev);
                // Truncating is masked out because it would wipe what was just written. The star
                // mode makes a failure return null, which leads to a plain open for reading.
                S_newio_stream *s = ok_open(path, "*", (flags | CON_BOTH) & ~(CON_TRUNCATE | CON_CREATE),
                                            "read/write", r, ev);
                if (!s) s = ok_open(path, "r", flags, "read", r, ev);
                r->read_stream = r->write_stream = s;
                r->write_pos = pos < 0 ? 0 : pos;
            } else {
                r->read_stream = ok_open(path, "r", flags, "read", r, ev);
            }
        }
        r->state = CON_STATE_READ;
    } else if (dir == CON_WRITE) {
        if (!r->write_stream) {
            if (r->read_stream) {
                long pos = S_newio_ftell(r->read_stream);
                close_stream_side(r, true, ev);
                S_newio_stream *s = ok_open(path, "*", (flags | CON_BOTH) & ~CON_TRUNCATE, "write/read", r, ev);
                // The star mode does not raise an error by itself, and there is no useful fallback
                // when writing was asked for.
                if (!s) s_error(ev, "Couldn't open %s \"%s\" for \"%s\" (%s): %s", con_class_name(r),
                                path, r->mode ? r->mode : "", "write/read", std::strerror(errno));
                r->read_stream = r->write_stream = s;
                r->read_pos = pos < 0 ? 0 : pos;
                // Writing goes on at the end of the file, while read_pos remembers where reading
                // had come to.
                S_newio_fseek(s, 0, SEEK_END);
            } else {
                int32_t f = flags;
                // On Linux a non-blocking open of a fifo for writing alone fails while nobody has
                // it open for reading; asking for both directions avoids that.
                if (is_fifo_status(r->file_status)) f |= CON_BOTH;
                r->write_stream = ok_open(path, "w", f, "write", r, ev);
            }
        }
        r->state = CON_STATE_WRITE;
    } else if (dir == CON_BOTH) {
        if (!(r->read_stream && r->write_stream)) {
            // A stream open in one direction only cannot serve both, so it is closed and a single
            // new stream takes over.
            if (r->read_stream) close_stream_side(r, true, ev);
            if (r->write_stream) close_stream_side(r, false, ev);
            if (!r->mode || !*r->mode) r->mode = con_intern("ra");
            // "a" alone could not be read: both ways it is "a+" like "ra".
            const char *m = r->mode;
            const char *text = std::strcmp(m, "ra") == 0 || std::strcmp(m, "a") == 0 ? "a+" : m;
            // The open is quiet, so a file that may not be written gives null and is then opened
            // for reading.
            S_newio_stream *s = open_stream(path, text, flags, "write for read/write", r, true, ev);
            if (s) {
                r->read_stream = r->write_stream = s;
                // Reading begins at the start even in an append mode. Only a file that was regular
                // before the open is moved; fifos and terminals cannot seek, and a new file is
                // empty.
                if (is_regular_status(r->file_status)) S_newio_fseek(s, 0, SEEK_SET);
            } else {
                r->mode = con_intern("r");
                // The flags themselves are changed, so the positions and the registration further
                // down see a connection that can only be read.
                flags = (flags & ~(CON_BOTH | CON_TRUNCATE | CON_CREATE)) | CON_READ;
                r->read_stream = ok_open(path, "r", flags, "read", r, ev);
            }
            r->read_pos = 0;
        }
        r->state = CON_STATE_READ;
    }
    if (r->read_stream) {
        r->read_fd = S_newio_fileno(r->read_stream);
        // A terminal is waited for unless non-blocking was asked, and it alone gets prompts.
        if (io_is_a_tty(r->read_fd)) {
            if (!(flags & CON_NONBLOCK)) r->wait_input = 1;
            r->prompt_state = PROMPT_READY;
        } else {
            r->prompt_state = PROMPT_NEVER;
        }
    }
    if (r->write_stream) r->write_fd = S_newio_fileno(r->write_stream);
    int fd = r->read_stream ? r->read_fd : r->write_fd;
    // The status taken from the path before opening may be out of date, so it is read again from
    // the descriptor. For a file written anew this describes the temporary, not the file now under
    // the name.
    if (con_stat_fd(fd, r->file_status) != 0)
        s_warning(ev, "file stat of \"%s\" failed: \"%s\"", path ? path : "", std::strerror(errno));
    // A file of 120 bytes opened without truncation gets write position 120; a truncated one
    // starts at 0. A stream shared for reading and writing takes the size found just now.
    r->write_pos = r->write_stream && !(flags & CON_TRUNCATE) ? r->file_status->size : 0;
    if (r->read_stream && r->read_stream == r->write_stream && r->state == CON_STATE_READ)
        r->write_pos = r->file_status->size;
    if (path && *path) {
        s_connection *live = lookup_connection(r, ev);
        if (!live) {
            set_open(r, flags & CON_BOTH, ev);
            live = lookup_connection(r, ev);
        } else {
            // The record was live before and has gained a direction: a side without a tag gets
            // one, and two sides on one descriptor share a single tag, so that the table sees one
            // connection.
            int32_t bits = flags & CON_BOTH;
            if (r->read_stream && !r->read_tag) {
                r->read_tag = r->write_fd == r->read_fd && r->write_tag ? r->write_tag : new_tag(r->read_fd, ev);
                set_close_on_exec(r->read_fd);
            }
            if (r->write_stream && !r->write_tag) {
                r->write_tag = r->write_fd == r->read_fd && r->read_tag ? r->read_tag : new_tag(r->write_fd, ev);
                set_close_on_exec(r->write_fd);
            }
            if (r->write_fd == r->read_fd && r->read_fd >= 0) set_descriptor_tag(r->read_fd, r->read_tag);
            r->open_flags = (r->open_flags > 0 ? r->open_flags : 0) | bits | (flags & ~CON_BOTH);
        }
        // Registration keeps only the directions; the other bits are the open's.
        r->open_flags |= flags & ~(CON_BOTH | CON_CLIP_USED);
        if (live) {
            // The live record must be complete before it is entered under its inode, and the
            // caller's copy is brought up to date last.
            if (r != live) *live = *r;
            inode_enter(live, 0, ev);
            if (record != live) *record = *live;
        }
    } else {
        // A scratch file has no name left, and its inode number could later belong to another
        // file, so it is cleared to keep it from being matched.
        r->file_status->inode = 0;
    }
    return 1;
}

int open_fifo_connection(s_connection *record, int32_t flags, evaluator_record *ev) {
    const char *path = record->description ? record->description : "";
    s_file_status status;
    if (con_stat_path(path, &status) != 0) {
        if (QvMkfifo(path, 0666) != 0) s_error(ev, "Couldn't create \"%s\": %s", path, std::strerror(errno));
        if (con_stat_path(path, &status) != 0)
            s_warning(ev, "file stat of \"%s\" failed: \"%s\"", path, std::strerror(errno));
    } else {
        if ((status.mode & 0xF000) != 0x1000) s_error(ev, "Path \"%s\" is not a FIFO", path);
        // An existing fifo opened in one direction is made non-blocking, so the open does not hang
        // waiting for the other end. One created just above keeps the flags it was asked with.
        if ((flags & CON_BOTH) != CON_BOTH) flags |= CON_NONBLOCK;
    }
    if (!record->file_status) {
        record->file_status = static_cast<s_file_status *>(std::calloc(1, sizeof(s_file_status)));
        if (!record->file_status) s_error(ev, "Unable to obtain requested dynamic memory");
    }
    *record->file_status = status;
    if ((flags & CON_READ) && !(flags & CON_NONBLOCK)) record->wait_input = 1;
    // Flags of 0 or less count as none; the directions are left out because nothing is open yet.
    record->open_flags = (record->open_flags > 0 ? record->open_flags : 0) | (flags & ~CON_BOTH);
    try {
        return open_file_connection(record, flags, ev);
    } catch (...) {
        // open_file_connection cleans up only a status it allocated itself, so one set up here is
        // given back here, unless the record is live and still uses it.
        if (!lookup_connection(record, ev)) {
            std::free(record->file_status);
            record->file_status = nullptr;
        }
        throw;
    }
}

// Returns 0 on success and -1 on failure, when the outputs are left untouched. Each output may be
// null. Directions are turned round for the command: what S reads is what the command writes.
int QvOpenPipe(const char *command, int32_t flags, int *write_fd, int *read_fd, int *pid) {
    int directions = 0;
    if (flags & CON_READ) directions |= QV_PIPE_FROM_COMMAND;
    if (flags & CON_WRITE) directions |= QV_PIPE_TO_COMMAND;
    int to = -1, from = -1;
    pid_t child = QvCreatePipe(command, directions, &to, &from);
    if (child <= 0) return -1;
    if (write_fd) *write_fd = to;
    if (read_fd) *read_fd = from;
    if (pid) *pid = static_cast<int>(child);
    return 0;
}

int open_pipe_connection(s_connection *record, int32_t flags, evaluator_record *ev) {
    if (!(flags & CON_BOTH)) return 0;
    if (flags & CON_NONBLOCK) s_error(ev, "A pipe can't be non-blocking (consider using a fifo)");
    int wfd = -1, rfd = -1, pid = 0;
    const char *command = record->description ? record->description : "";
    if (QvOpenPipe(command, flags, &wfd, &rfd, &pid) != 0)
        s_error(ev, "Couldn't open %s \"%s\" for \"%s\" (%s): %s", "pipe", command,
                record->mode ? record->mode : "", open_mode_name(flags), std::strerror(errno));
    if (flags & CON_WRITE) {
        record->write_stream = S_newio_fdopen(wfd, "w");
        record->write_fd = wfd;
        // Marks the descriptor as opened through S; ok_close refuses one that is not marked.
        set_open_file(record->write_stream);
    }
    if (flags & CON_READ) {
        record->read_stream = S_newio_fdopen(rfd, "r");
        record->read_fd = rfd;
        set_open_file(record->read_stream);
    }
    record->wait_input = 0;
    record->prompt_state = PROMPT_NEVER;
    // The child's process id takes the place of the session id; close_modes waits for that child
    // once both directions are closed.
    record->session = pid;
    record->state = (flags & CON_READ) ? CON_STATE_READ : CON_STATE_WRITE;
    return 1;
}

// Opens by one of three ways: a plain write goes to a temporary that is renamed at the close,
// other stdio modes go straight to the path, and a star, an empty mode or a non-blocking request
// goes by the flags. A quiet call gets null on failure, other calls an error. An empty path asks
// for a scratch file.
static S_newio_stream *open_stream(const char *path, const char *mode, int32_t flags,
                                   const char *note, s_connection *record, bool quiet,
                                   evaluator_record *ev) {
    close_released_streams(ev);
    bool scratch = !path || !*path;
    char *scratch_path = nullptr;
    if (scratch) {
        // The scratch file: a unique name made safely, unlinked once open.
        int fd = QvMakeTempFile(nullptr, "F", &scratch_path);
        if (fd < 0) s_error(ev, "Cannot create temporary file, %s", std::strerror(errno));
        // Only the name is needed: the file is opened again below in the mode asked for.
        QvCloseFile(fd);
        path = scratch_path;
    }
    if (!mode) mode = "";
    bool star = mode[0] == '*';
    S_newio_stream *stream = nullptr;
    const char *text = mode;
    if (!star) {
        // The S modes for both directions become their stdio forms: \"rw\" truncates and \"ra\"
        // appends.
        if (std::strcmp(mode, "rw") == 0) text = "w+";
        else if (std::strcmp(mode, "ra") == 0) text = "a+";
    }
    bool anew = !scratch && (std::strcmp(text, "w") == 0 || std::strcmp(text, "wb") == 0);
    if (!star && anew && !(flags & CON_NONBLOCK)) {
        // Written whole or not at all: a temporary that the close renames.
        auto file = std::make_unique<replacing_file>();
        const char *slash = std::strrchr(path, '/');
        // The folder of \"/tmp/a\" is \"/tmp\", of \"/a\" it is \"/\", and of a bare \"a\" it is
        // \".\".
        std::string folder = !slash ? "." : slash == path ? "/" : std::string(path, static_cast<size_t>(slash - path));
        // insert reports true only for a folder not seen before, so leftovers are looked for once
        // per folder and not at every open.
        if (io_st().swept_folders.insert(folder).second) remove_dead_replacements(folder);
        int fd = file->begin(path, nullptr, false);
        // The stream gets a duplicate descriptor, so closing it leaves the descriptor returned by
        // begin open for the replacing_file.
        int copy = fd >= 0 ? QvDupFile(fd) : -1;
        stream = copy >= 0 ? S_newio_fdopen(copy, (flags & CON_BINARY) ? "wb" : text) : nullptr;
        // The stream is the key under which ok_close finds the file to rename and written_anew
        // finds the connection.
        if (stream) io_st().replacing[stream] = std::move(file);
        else if (copy >= 0) QvCloseFile(copy);
    } else if (!star && *text && !(flags & CON_NONBLOCK)) {
        stream = (flags & CON_BINARY) ? S_newio_Binopen(path, text) : S_newio_fopen(path, text);
    } else {
        const char *how = (flags & CON_BOTH) == CON_READ ? "r" : (flags & CON_BOTH) == CON_WRITE ? "w" : "w+";
        int fd = open_as(path, flags);
        if (fd >= 0) {
            stream = S_newio_fdopen(fd, how);
            // No stream took over the descriptor, so it has to be closed here.
            if (!stream) QvCloseFile(fd);
        }
        text = how;
    }
    if (!stream) {
        int e = errno;
        if (scratch) {
            QvUnlink(path);
            std::free(scratch_path);
        }
        if (quiet) return nullptr;
        s_error(ev, "Couldn't open %s \"%s\" for \"%s\" (%s): %s", record ? con_class_name(record) : "",
                path, mode, note ? note : "", std::strerror(e));
    }
    set_open_file(stream);
    if (scratch) {
        // The name goes as soon as the file is open; on POSIX systems the contents last until the
        // stream is closed.
        QvUnlink(path);
        std::free(scratch_path);
    }
    return stream;
}

// ---- closing ----

int close_connection(s_connection *record, evaluator_record *ev) {
    // The flags come from the live record when there is one, since the caller's copy may be older
    // than the last open or close.
    s_connection *r = lookup_connection(record, ev);
    int32_t flags = (r ? r : record)->open_flags;
    return close_connection_modes(record, flags < 0 ? 0 : flags & CON_BOTH, ev);
}

namespace {
int close_modes(s_connection *record, int32_t modes, evaluator_record *ev);
}  // namespace

// Returns 1 when nothing of the connection stays open and 0 when one direction remains. No
// direction at all counts as closed.
int close_connection_modes(s_connection *record, int32_t modes, evaluator_record *ev) {
    modes &= CON_BOTH;
    if (!modes) return 1;
    // Cleared first, so that only a failure of this close is reported. The report comes after the
    // records and the table are settled, because it leaves by an error.
    io_st().unwritten_file.clear();
    int closed = close_modes(record, modes, ev);
    report_unwritten_file(ev);
    return closed;
}

namespace {

int close_modes(s_connection *record, int32_t modes, evaluator_record *ev) {
    s_connection *live = lookup_connection(record, ev);
    s_connection *r = live ? live : record;
    if (con_is_class(r, "clipboardConnection")) return close_clipboard(r, modes, ev) == 0 ? 1 : 0;
    if (modes & CON_READ) drop_closed_reader(r, ev);
    int32_t key = 0;
    if (modes == CON_READ) {
        // Both directions on one descriptor share a tag, so either side's tag finds the table
        // entry. It is kept here because clearing a side may drop it.
        key = r->read_tag ? r->read_tag : r->write_tag;
        close_stream_side(r, true, ev);
    } else if (modes == CON_WRITE) {
        key = r->write_tag ? r->write_tag : r->read_tag;
        close_stream_side(r, false, ev);
    } else {
        key = r->read_tag ? r->read_tag : r->write_tag;
        S_newio_stream *rs = r->read_stream, *ws = r->write_stream;
        if (rs) ok_close(rs, 1, ev);
        // A file open both ways has one stream, which must be closed once; a pipe may have two.
        if (ws && ws != rs) ok_close(ws, 1, ev);
        if (r->read_fd >= 0) forget_descriptor(r->read_fd, ev);
        if (r->write_fd >= 0 && r->write_fd != r->read_fd) forget_descriptor(r->write_fd, ev);
        clear_connection_sides(r, CON_BOTH, 1);
    }
    if (con_is_class(r, "clipboardConnection")) return 1;
    // The entry is removed in any case and made again below under the same key if one direction
    // stays open.
    if (key) connection_table_erase(key);
    bool reading = r->read_stream || (r->read_tag && !(modes & CON_READ));
    bool writing = r->write_stream || (r->write_tag && !(modes & CON_WRITE));
    if (!reading && !writing) {
        // The child is waited for only after both ends are closed: a command reading its input
        // would not see the end of it before, and the wait might not return. Setting session to 0
        // keeps it from being waited for twice.
        if (con_is_class(r, "pipe") && r->session > 0) {
            int status = 0;
            if (QvWaitpid(r->session, &status, 0) > 0) io_st().last_pipe_status = status;
            r->session = 0;
        }
        r->open_flags = 0;
        r->state = CON_CLOSED;
        if (live) {
            if (record != live) {
                *record = *live;
                // free_live is about to free the buffer and the status, so the caller's copy must
                // not keep pointers to them.
                record->back_buffer = record->back_ptr = nullptr;
                record->back_count = record->back_size = 0;
                record->file_status = nullptr;
            }
            free_live(live, ev);
        }
        return 1;
    }
    // One direction is left. A file opened \"rw\" and closed for writing becomes an \"r\"
    // connection with only CON_READ among its directions.
    if (reading) {
        r->mode = con_intern("r");
        r->read_tag = key;
        set_descriptor_tag(r->read_fd, key);
        r->open_flags = (r->open_flags & ~CON_BOTH) | CON_READ;
        r->state = CON_STATE_READ;
        connection_table_enter(key, r);
        if (!ok_for_read(r, 0, 0, ev)) s_error(ev, "mode left as read, but can't open for read");
    } else {
        // The mode is written to match how the file was opened: truncated gives \"w\", anything
        // else \"a\".
        r->mode = con_intern(r->open_flags & CON_TRUNCATE ? "w" : "a");
        r->write_tag = key;
        set_descriptor_tag(r->write_fd, key);
        r->open_flags = (r->open_flags & ~CON_BOTH) | CON_WRITE;
        r->state = CON_STATE_WRITE;
        connection_table_enter(key, r);
        if (!ok_for_write(r, 0, 0, ev)) s_error(ev, "mode left as write, but can't open for write");
    }
    if (record != r) *record = *r;
    return 0;
}

}  // namespace

// Closes a stream and settles a file written anew: its temporary takes the name if everything was
// written and is given up otherwise. That failure is only recorded here, and report_unwritten_file
// raises it once the connection is closed.
void ok_close(S_newio_stream *stream, int quiet, evaluator_record *ev) {
    // A stream closed here is no longer one storage hands back.
    if (auto &released = released_map_streams(); !released.empty()) std::erase(released, stream);
    // Clipboard streams are markers, so this test comes before anything that looks inside the
    // stream.
    if (is_clip_stream(stream)) return;
    if (!stream) return;
    int fd = S_newio_fileno(stream);
    // The standard streams are left open; quiet decides whether trying to close one is an error or
    // is passed over.
    if (fd >= 0 && fd <= 2) {
        if (!quiet) s_error(ev, "Can't close %s", standard_name(fd));
        return;
    }
    if (fd >= 1 && !is_open_file(fd)) s_error(ev, "Trying to close a file not opened through S");
    std::unique_ptr<replacing_file> anew;
    auto &replacing = io_st().replacing;
    if (auto at = replacing.find(stream); at != replacing.end()) {
        // Taken out of the table before the stream is closed, since a later stream could get the
        // same address and would then be found as this one.
        anew = std::move(at->second);
        replacing.erase(at);
    }
    // A file written anew is reported by the close of its connection, with
    // its name; other files as the close finds them.
    bool written = true;
    if (S_newio_fflush(stream) < 0) {
        written = false;
        if (!anew) close_message("Could not flush to a file (fileno->%d, errno=%d, strerror->%s)", fd, ev);
    }
    // Any write that failed before, not only the last flush.
    int error = stream->write_error;
    if (S_newio_fclose(stream) != 0) {
        // errno is used only when no earlier write failed, so the first cause is the one reported;
        // EIO stands in when errno says nothing.
        if (written && !error) error = errno ? errno : EIO;
        written = false;
        if (!anew) close_message("Could not close a file (fileno->%d, errno=%d, strerror->%s)", fd, ev);
    }
    forget_open_file(fd);
    if (!anew) return;
    // The new contents take the file's name only when all of them were written.
    if (written && !error && anew->commit()) return;
    // Reached without an error number when only the renaming or the flush failed.
    if (!error) error = errno ? errno : EIO;
    anew->abandon();
    io_st().unwritten_file = anew->target();
    io_st().unwritten_error = error;
}

// Hands over the message and forgets the failure, so it is told once. The text is empty when
// nothing failed; otherwise it tells whether an earlier file still stands under the name.
std::string take_unwritten_file() {
    io_state &st = io_st();
    if (st.unwritten_file.empty()) return "";
    std::string path;
    path.swap(st.unwritten_file);
    s_file_status status;
    return "Could not write the file \"" + path + "\" (" + std::strerror(st.unwritten_error) +
           (con_stat_path(path.c_str(), &status) == 0 ? "): it is left as it was" : "): no file was made");
}

void report_unwritten_file(evaluator_record *ev) {
    // The record is taken before the test below, so a failure that is not raised now does not turn
    // up at a later close.
    std::string text = take_unwritten_file();
    // While an error unwinds, the write that failed has been reported.
    if (text.empty() || error_nesting() > 0 || std::uncaught_exceptions() > 0) return;
    s_error(ev, "%s", text.c_str());
}

S_newio_stream *ok_open(const char *path, const char *mode, int32_t flags, const char *note,
                        s_connection *record, evaluator_record *ev) {
    // A mode beginning with a star makes the open quiet, so those callers must test for null; with
    // other modes a failure raises an error.
    return open_stream(path, mode, flags, note, record, mode && mode[0] == '*', ev);
}

// The status as the wait stored it, not decoded; it stays until another pipe's child has been
// waited for.
int connection_last_pipe_status() { return io_st().last_pipe_status; }

// ---- text connections ----

s_connection *create_text_connection_record(const char *const *lines, long n, evaluator_record *ev) {
    s_connection *record = new_s_connection(ev);
    record->class_name = con_intern("textConnection");
    record->Class = get_s_class("textConnection", ev);
    record->mode = con_intern("r");
    record->session = connection_session_id();
    record->prompt_state = PROMPT_NEVER;
    record->state = CON_STATE_READ;
    record->open_flags = 0;
    // Registration gives the connection a live record of its own, so the one filled here can be
    // freed after the lookup and the lines are pushed onto the live one.
    set_open(record, CON_READ, ev);
    s_connection *live = lookup_connection(record, ev);
    free_s_connection(record);
    if (!live) s_error(ev, "internal errror: text connection not saved");
    for (long i = 0; i < n; i++) push_back_text(lines[i] ? lines[i] : "", live, 1, 0, ev);
    return live;
}

s_object *create_textConnection(s_object *strings, evaluator_record *ev) {
    s_object *object = new_connection_object("textConnection", "r", ev);
    // Anything that is not a character vector gives a text connection with no lines.
    long n = strings && strings->mode == S_MODE_CHAR ? strings->length : 0;
    s_connection *live = create_text_connection_record(
        n ? const_cast<const char *const *>(strings->value.String) : nullptr, n, ev);
    live->Class = object->Class;
    set_connection_object(object, live, ev);
    return object;
}

// ---- temporary files ----

void init_temp_file(evaluator_record *ev) {
    io_state &st = io_st();
    // The file under the previous name is removed first, since the name is about to be replaced
    // and nothing else here would remember it.
    if (!st.temp_name.empty()) QvUnlink(st.temp_name.c_str());
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "__F%d", static_cast<int>(connection_session_id()));
    char *name = QvTempnam(nullptr, prefix);
    if (!name) s_error(ev, "Cannot create temporary file, %s", std::strerror(errno));
    st.temp_name = name;
    std::free(name);
}

// The pointer lies inside the stored string, so it holds only until the name is changed or
// cleared.
const char *temp_file_name() { return io_st().temp_name.empty() ? nullptr : io_st().temp_name.c_str(); }

extern "C" S_EXPORT int UnlinkTemporaryFile(void) {
    if (io_st().temp_name.empty()) return 0;
    int r = QvUnlink(io_st().temp_name.c_str());
    // errno is saved before the name is cleared. The name is forgotten even when the removal
    // fails, so a second call returns 0.
    int e = errno;
    io_st().temp_name.clear();
    return r == 0 ? 0 : e;
}

s_object *make_unique_string(s_object *prefix, s_object *directory, evaluator_record *ev) {
    std::string p = first_string(prefix) ? first_string(prefix) : "";
    if (p.size() > 5) {
        s_warning(ev, "Only the first five charcters of the prefix string used: \"%s\"", p.c_str());
        // A prefix of \"report\" is cut to \"repor\", with a warning.
        p.resize(5);
    }
    std::string dir = first_string(directory) ? first_string(directory) : "";
    // Without a directory the names are formed in __tmp under the work directory, or under the
    // current one if none is set, and that folder is made when it is missing.
    if (dir.empty()) {
        const char *work = io_work_directory();
        dir = std::string(work && *work ? work : ".") + "/__tmp";
        struct stat st;
        if (QvStat(dir.c_str(), &st) != 0) QvMkdir(dir.c_str(), 0777);
    }
    char *name = QvTempnam(dir.c_str(), p.c_str());
    if (!name) s_error(ev, "Couldn't form a temporary file name for \"%s\"", p.c_str());
    s_object *value = alcvec(S_MODE_CHAR, 1, ev);
    // The name is copied into storage the evaluator manages, so the C string can be freed.
    value->value.String[0] = c_s_cpy(name, ev);
    std::free(name);
    return value;
}
