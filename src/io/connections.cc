// Connection records and the connection table: the default record, tags
// per opened descriptor, the (device, inode) index of open files, the
// open-file table, the open-mode parser, the S object form of a record,
// the "is it open" test, the connection error routines and start-up.
#include "io/connections.h"

#include "io/clipboard_connection.h"
#include "io/connection_table.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "io/io_hooks.h"
#include "io/io_state.h"
#include "io/sinks.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {


const char *const mode_names[] = {"r", "w", "a", "rw", "*", "r+", "", "ra"};
const char *const class_names[] = {"connection", "pipe", "file", "fifo", "terminal",
                                   "textConnection", "clipboardConnection", "fdConnection"};

std::pair<uint64_t, uint64_t> inode_key(const s_file_status *s) {
    return {s->device, s->inode};
}

bool current_session(const s_connection *r) {
    return r->session && (con_is_class(r, "pipe") || r->session == connection_session_id());
}

s_connection *live_or(s_connection *record, evaluator_record *ev) {
    s_connection *live = lookup_connection(record, ev);
    return live ? live : record;
}

void fill_status(s_file_status *out, const struct stat &st) {
    out->device = static_cast<uint64_t>(st.st_dev);
    out->inode = static_cast<uint64_t>(st.st_ino);
    out->mode = static_cast<uint32_t>(st.st_mode);
    out->size = static_cast<int64_t>(st.st_size);
    out->mtime = static_cast<int64_t>(st.st_mtime);
}

char *object_text(s_object *object, long i) {
    if (!object || object->mode != S_MODE_CHAR || i >= object->length || !object->value.String)
        return nullptr;
    return object->value.String[i];
}

s_object *char_vector(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text ? text : "", ev);
    return v;
}

}  // namespace

// ---- texts, records ----

int32_t connection_session_id() {
    io_state &st = io_st();
    if (!st.session_id) st.session_id = static_cast<int32_t>(QvGetpid());
    return st.session_id;
}

const char *con_intern(const char *text) {
    io_state &st = io_st();
    if (!text) return nullptr;
    if (!st.text_pool) st.text_pool = new std::unordered_set<std::string>;
    return st.text_pool->emplace(text).first->c_str();
}

bool con_is_class(const s_connection *record, const char *class_name) {
    return record && record->class_name && std::strcmp(record->class_name, class_name) == 0;
}

const char *con_class_name(const s_connection *record) {
    return record && record->class_name ? record->class_name : "";
}

static s_connection *make_default_record() {
    s_connection *r = static_cast<s_connection *>(std::calloc(1, sizeof(s_connection)));
    if (!r) std::abort();
    r->description = con_intern("");
    r->read_fd = r->write_fd = -1;
    r->open_flags = -1;
    r->session = connection_session_id();
    r->error_action = CON_ERR_CLOSE;
    r->mode = con_intern("");
    return r;
}

s_connection *new_s_connection(evaluator_record *ev) {
    io_state &st = io_st();
    if (!st.default_record) st.default_record = make_default_record();
    s_connection *r = static_cast<s_connection *>(S_ok_calloc(1, sizeof(s_connection), ev));
    *r = *st.default_record;
    return r;
}

void free_s_connection(s_connection *record) {
    if (record) S_ok_free(record, S_evaluator);
}

// ---- modes ----

int32_t connection_mode(const char *mode, int blocking, evaluator_record *ev) {
    if (!mode) s_error(ev, "internal error: null pointer for connection mode");
    int32_t flags = 0;
    std::string rest;
    bool ok = std::strlen(mode) < 4;
    if (ok) {
        for (const char *p = mode; *p; p++) {
            if (*p == 'b') flags |= CON_BINARY;
            else rest += *p;
        }
        ok = rest.size() <= 2;
    }
    if (ok) {
        if (rest.empty()) flags |= 0;
        else if (rest == "*" || rest == "a" || rest == "a+" || rest == "r+") flags |= CON_BOTH;
        else if (rest == "r") flags |= CON_READ;
        else if (rest == "ra") flags |= CON_BOTH | CON_APPEND;
        else if (rest == "rw") flags |= CON_BOTH | CON_TRUNCATE;
        else if (rest == "w") flags |= CON_WRITE | (blocking ? CON_TRUNCATE : 0);
        else if (rest == "w+") flags |= CON_BOTH | (blocking ? CON_TRUNCATE : 0);
        else ok = false;
    }
    if (!ok)
        s_error(ev, "Undefined connection mode \"%s\" (should be something like \"r\", \"w\", etc.)",
                mode);
    if (!blocking) flags |= CON_NONBLOCK;
    if (flags & CON_WRITE) flags |= CON_CREATE;
    return flags;
}

const char *open_mode_string(int32_t flags) {
    static const char *const texts[] = {"", "r", "w", "*"};
    return texts[flags < 0 ? 0 : flags & 3];
}

const char *open_mode_name(int32_t flags) {
    static const char *const texts[] = {"<UNOPENED>", "read only", "write only", "read/write"};
    return texts[flags < 0 ? 0 : flags & 3];
}

// ---- the table ----

s_connection *find_connection(s_connection *record, long *slot, evaluator_record *) {
    io_state &st = io_st();
    if (record->read_tag) {
        auto it = st.con_table.find(record->read_tag);
        if (it != st.con_table.end()) {
            if (slot) *slot = record->read_tag;
            return it->second;
        }
    }
    if (record->write_tag) {
        auto it = st.con_table.find(record->write_tag);
        if (it != st.con_table.end()) {
            if (slot) *slot = record->write_tag;
            return it->second;
        }
    }
    if (slot) *slot = -(record->read_tag ? record->read_tag : record->write_tag);
    return nullptr;
}

s_connection *lookup_connection(s_connection *record, evaluator_record *ev) {
    if (!record) return nullptr;
    return find_connection(record, nullptr, ev);
}

s_connection *live_connection_of(s_connection *record, evaluator_record *ev) {
    if (s_connection *live = lookup_connection(record, ev)) return live;
    if (!record || !record->description || !*record->description || !con_is_class(record, "file"))
        return nullptr;
    s_file_status status{};
    s_connection *open = con_stat_path(record->description, &status) == 0 ? inode_lookup(&status, nullptr, ev) : nullptr;
    if (!open) open = written_anew(record->description);
    return open && current_session(open) && con_is_class(open, "file") ? open : nullptr;
}

void store_connection(s_connection *record, long slot, evaluator_record *ev) {
    io_state &st = io_st();
    if (slot > 0) {
        auto it = st.con_table.find(static_cast<int32_t>(slot));
        if (it == st.con_table.end())
            s_error(ev, "internal error: connnection \"%s\" was not saved in the connection table",
                    record->description ? record->description : "");
        s_connection *entry = it->second;
        if (entry == record) return;
        const char *description = entry->description;
        *entry = *record;
        entry->description = description;
        return;
    }
    int32_t tag = static_cast<int32_t>(-slot);
    if (tag <= 0) return;
    record->description = con_intern(record->description ? record->description : "");
    if (!current_session(record))
        s_error(ev, "using a connection (\"%s\") not from this session",
                record->description ? record->description : "<unknown>");
    s_connection *entry = static_cast<s_connection *>(S_ok_calloc(1, sizeof(s_connection), ev));
    *entry = *record;
    st.con_table[tag] = entry;
}

s_connection *update_connection(s_connection *record, int32_t modes, evaluator_record *ev) {
    s_connection *live = lookup_connection(record, ev);
    if (live) return live;
    if (!modes) return record;
    set_open(record, modes, ev);
    live = lookup_connection(record, ev);
    if (!live)
        s_error(ev, "Internal error: failed to save %s connection \"%s\"", con_class_name(record),
                record->description ? record->description : "");
    return live;
}

void save_connection(s_connection *record, evaluator_record *ev) {
    long slot = 0;
    s_connection *live = find_connection(record, &slot, ev);
    if (live) {
        store_connection(record, slot, ev);
        return;
    }
    bool readable = record->read_fd >= 0 || record->read_stream;
    bool writable = record->write_fd >= 0 || record->write_stream;
    if (readable && writable) set_open(record, CON_BOTH, ev);
}

void set_open(s_connection *record, int32_t flags, evaluator_record *ev) {
    bool descriptor_con = con_is_class(record, "fdConnection");
    if (flags & CON_READ) {
        if (!descriptor_con && record->read_fd >= 0) set_close_on_exec(record->read_fd);
        record->read_tag = new_tag(record->read_fd, ev);
    }
    if (flags & CON_WRITE) {
        if (record->write_fd == record->read_fd && record->read_tag && record->write_fd >= 0) {
            record->write_tag = record->read_tag;
        } else if (record->write_fd == record->read_fd && (flags & CON_READ)) {
            record->write_tag = record->read_tag;
        } else {
            if (!descriptor_con && record->write_fd >= 0) set_close_on_exec(record->write_fd);
            record->write_tag = new_tag(record->write_fd, ev);
        }
    }
    int32_t tag = record->read_tag ? record->read_tag : record->write_tag;
    if (!tag) return;
    int32_t bits = flags & ~(CON_CLIP_USED);
    if (record->open_flags <= 0) record->open_flags = bits;
    else record->open_flags |= bits;
    long slot = 0;
    s_connection *live = find_connection(record, &slot, ev);
    store_connection(record, live ? slot : -tag, ev);
}

int32_t new_tag(int fd, evaluator_record *) {
    io_state &st = io_st();
    int32_t tag = ++st.tag_counter;
    if (fd >= 0) {
        size_t need = static_cast<size_t>(fd) + 1;
        if (st.fd_tags.size() < need) {
            size_t size = st.fd_tags.empty() ? std::max<size_t>(30, need)
                                          : std::max(2 * st.fd_tags.size(), need);
            st.fd_tags.resize(size, 0);
        }
        st.fd_tags[static_cast<size_t>(fd)] = tag;
    }
    return tag;
}

int32_t descriptor_tag(int fd) {
    if (fd < 0 || static_cast<size_t>(fd) >= io_st().fd_tags.size()) return 0;
    return io_st().fd_tags[static_cast<size_t>(fd)];
}

int descriptor_tag_table_size() { return static_cast<int>(io_st().fd_tags.size()); }

void close_released_streams(evaluator_record *ev) {
    auto &released = released_map_streams();
    while (!released.empty()) {
        S_newio_stream *stream = released.front();
        released.erase(released.begin());
        if (descriptor_tag(S_newio_fileno(stream)) == 0) ok_close(stream, 1, ev);
    }
}

void forget_descriptor(int fd, evaluator_record *ev) {
    if (fd < 0) return;
    if (static_cast<size_t>(fd) < io_st().fd_tags.size()) io_st().fd_tags[static_cast<size_t>(fd)] = 0;
    close_file_maps(fd, ev);
}

void note_open_descriptor(int fd) {
    io_state &st = io_st();
    if (fd < 0) return;
    // The table grows as needed (descriptors are not limited to 500).
    if (st.open_files.size() <= static_cast<size_t>(fd)) st.open_files.resize(static_cast<size_t>(fd) + 64, 0);
    st.open_files[static_cast<size_t>(fd)] = 1;
}

void set_open_file(S_newio_stream *stream) {
    int fd = S_newio_fileno(stream);
    if (fd < 0) return;
    note_open_descriptor(fd);
    set_close_on_exec(fd);
}

int is_open_file(int fd) {
    return fd >= 0 && static_cast<size_t>(fd) < io_st().open_files.size() && io_st().open_files[static_cast<size_t>(fd)];
}

void forget_open_file(int fd) {
    if (fd >= 0 && static_cast<size_t>(fd) < io_st().open_files.size()) io_st().open_files[static_cast<size_t>(fd)] = 0;
}

int set_close_on_exec(int fd) {
    if (fd == CLIP_READ_FD || fd == CLIP_WRITE_FD) return 0;
    if (fd < 0) return -1;
    return QvSetCloseOnExec(fd, fd >= 3);
}

// ---- is it open ----

int is_open_con(s_connection *record, int32_t modes, int complain, evaluator_record *ev) {
    if (!record) return 0;
    s_connection *r = live_or(record, ev);
    if (current_session(r)) {
        int32_t extra = modes & ~CON_BOTH;
        switch (modes & CON_BOTH) {
        case 0:
            if (r->state == CON_STATE_READ)
                return ok_for_read(r, complain, extra, ev) || ok_for_write(r, complain, extra, ev);
            if (r->state == CON_STATE_WRITE)
                return ok_for_write(r, complain, extra, ev) || ok_for_read(r, complain, extra, ev);
            return ok_for_read(r, complain, extra, ev) || ok_for_write(r, complain, extra, ev);
        case CON_READ:
            return ok_for_read(r, complain, extra, ev);
        case CON_WRITE:
            return ok_for_write(r, complain, extra, ev);
        default:
            if (r->state == CON_STATE_READ)
                return ok_for_write(r, complain, extra, ev) && ok_for_read(r, complain, extra, ev);
            return ok_for_read(r, complain, extra, ev) && ok_for_write(r, complain, extra, ev);
        }
    }
    if (complain && r->session >= 1 && r->open_flags >= 0)
        s_error(ev, "Stale, open %s object \"%s\": session id (%d) doesn't match current session "
                    "(use `open' to force re-opening)",
                con_class_name(r), r->description ? r->description : "", r->session);
    r->session = 0;
    clear_connection_sides(r, CON_BOTH, 0);
    r->open_flags = r->open_flags <= 0 ? 0 : r->open_flags & ~CON_BOTH;
    if (r != record) *record = *r;
    return 0;
}

void clear_connection_sides(s_connection *record, int sides, int forget_tags) {
    if (!record || con_is_class(record, "clipboardConnection")) return;
    if (sides & CON_READ) {
        record->read_stream = nullptr;
        record->read_fd = -1;
        if (forget_tags) {
            record->read_tag = 0;
            if (record->open_flags > 0) record->open_flags &= ~CON_READ;
        }
    }
    if (sides & CON_WRITE) {
        record->write_stream = nullptr;
        record->write_fd = -1;
        if (forget_tags) {
            record->write_tag = 0;
            if (record->open_flags > 0) record->open_flags &= ~CON_WRITE;
        }
    }
}

// ---- inode table ----

int con_stat_path(const char *path, s_file_status *out) {
    struct stat st;
    if (!path || !*path || QvStat(path, &st) != 0) return -1;
    fill_status(out, st);
    return 0;
}

int con_stat_fd(int fd, s_file_status *out) {
    struct stat st;
    if (fd < 0 || QvFstat(fd, &st) != 0) return -1;
    fill_status(out, st);
    return 0;
}

s_connection *inode_lookup(const s_file_status *status, long *slot, evaluator_record *) {
    if (slot) *slot = 0;
    if (!status || status->inode == 0) return nullptr;
    auto it = io_st().inode_table.find(inode_key(status));
    if (it == io_st().inode_table.end()) return nullptr;
    if (slot) *slot = 1;
    return it->second;
}

void inode_enter(s_connection *record, long, evaluator_record *ev) {
    if (!record->file_status)
        s_error(ev, "internal error: shouldn't enter inode until connection fully allocated");
    if (record->file_status->inode == 0) return;
    s_connection *live = lookup_connection(record, ev);
    if (!live) {
        s_warning(ev, "internal problem: \"%s\" not open for inode_enter",
                  record->description ? record->description : "");
        return;
    }
    io_st().inode_table[inode_key(record->file_status)] = live;
}

void inode_remove(const s_file_status *status, evaluator_record *) {
    if (status) io_st().inode_table.erase(inode_key(status));
}

// ---- errors ----

void con_err(const s_connection *record, const char *text) {
    evaluator_record *ev = S_evaluator;
    if (!record) s_error(ev, "Invalid connection object");
    s_error(ev, "%s \"%s\": %s", con_class_name(record),
            record->description ? record->description : "", text);
}

void con_warn(const s_connection *record, const char *text) {
    evaluator_record *ev = S_evaluator;
    if (!record) {
        s_warning(ev, "Invalid connection object");
        return;
    }
    s_warning(ev, "%s \"%s\": %s", con_class_name(record),
              record->description ? record->description : "", text);
}

void io_err(const char *operation, S_newio_stream *stream, evaluator_record *ev) {
    int e = errno;
    s_connection *cur = io_st().current_con;
    if (cur && cur->prompt_state == PROMPT_PROMPTED) cur->prompt_state = PROMPT_READY;
    if (S_process.pending_signal && e == EINTR) {
        check_signals(ev);
        return;
    }
    if (cur && stream && (cur->read_stream == stream || cur->write_stream == stream)) {
        if (e == EAGAIN || e == EWOULDBLOCK) {
            cur->pending = 1;
            if (cur->state == CON_STATE_WRITE) {
                s_warning(ev, "unable to complete %s at this time on %s \"%s\" (data may be lost)",
                          operation, con_class_name(cur), cur->description ? cur->description : "");
                if (!is_clip_stream(stream)) S_newio_clearerr(stream);
                return;
            }
        }
        s_error(ev, "%s on %s connection \"%s\": %s", operation, con_class_name(cur),
                cur->description ? cur->description : "", std::strerror(e));
    }
    s_error(ev, "problem in %s: %s", operation, std::strerror(e));
}

s_connection *current_connection() { return io_st().current_con; }
void set_current_connection(s_connection *record) { io_st().current_con = record; }
void set_last_connection(s_connection *record) { io_st().last_opened = record; }

int close_last_connection(evaluator_record *ev) {
    io_state &st = io_st();
    if (!st.last_opened) return 0;
    s_connection *r = st.last_opened;
    st.last_opened = nullptr;
    close_connection(r, ev);
    return 1;
}

// Forgets a live record that is being freed (the layer's remembered pointers).
void connection_forget_live(s_connection *live) {
    io_state &st = io_st();
    if (st.current_con == live) st.current_con = nullptr;
    if (st.last_opened == live) st.last_opened = nullptr;
    for (auto it = st.inode_table.begin(); it != st.inode_table.end();) {
        if (it->second == live) it = st.inode_table.erase(it);
        else ++it;
    }
    for (auto it = st.con_table.begin(); it != st.con_table.end();) {
        if (it->second == live) it = st.con_table.erase(it);
        else ++it;
    }
}

void connection_table_erase(int32_t key) { io_st().con_table.erase(key); }

void for_each_live_connection(void (*fn)(s_connection *live, void *data), void *data) {
    std::map<int32_t, s_connection *> ordered(io_st().con_table.begin(), io_st().con_table.end());
    std::unordered_set<s_connection *> seen;
    for (auto &kv : ordered)
        if (seen.insert(kv.second).second) fn(kv.second, data);
}

int32_t connection_tag_counter() { return io_st().tag_counter; }
void set_connection_tag_counter(int32_t value) { io_st().tag_counter = value; }
void connection_table_enter(int32_t key, s_connection *live) { io_st().con_table[key] = live; }
void set_descriptor_tag(int fd, int32_t tag) {
    io_state &st = io_st();
    if (fd < 0) return;
    if (st.fd_tags.size() <= static_cast<size_t>(fd)) st.fd_tags.resize(static_cast<size_t>(fd) + 1, 0);
    st.fd_tags[static_cast<size_t>(fd)] = tag;
}

// ---- start-up ----

void connection_init(evaluator_record *ev) {
    for (const char *m : mode_names) con_intern(m);
    for (const char *c : class_names) make_s_class(c, 1, ev);
    if (!io_st().default_record) io_st().default_record = make_default_record();
    S_newio_initialize();
    clipboard_connection_init(ev);
    // Once per evaluator: the standard connections stay registered.
    if (ev->stdin_connection && ev->stdout_connection && ev->stderr_connection &&
        lookup_connection(ev->stdout_connection, ev) == ev->stdout_connection)
        return;
    const char *terminal = QvCtermid();
    if (!terminal || !*terminal) s_error(ev, "This installation can't define the terminal pathname");

    struct standard {
        S_newio_stream *stream;
        int code;
    } standards[] = {{S_newio_stdin, SINK_INPUT}, {S_newio_stdout, SINK_OUTPUT},
                     {S_newio_stderr, SINK_MESSAGE}};
    for (const auto &s : standards) {
        s_connection *r = new_s_connection(ev);
        r->description = con_intern(terminal);
        r->class_name = con_intern("terminal");
        r->Class = get_s_class("terminal", ev);
        r->error_action = CON_ERR_IGNORE;
        int32_t flags;
        if (s.code == SINK_INPUT) {
            r->read_stream = s.stream;
            r->read_fd = S_newio_fileno(s.stream);
            r->state = CON_STATE_READ;
            flags = CON_READ;
            r->mode = con_intern("r");
            r->wait_input = std::getenv("ALWAYS_PROMPT") || io_is_a_tty(r->read_fd) ? 1 : 0;
            r->prompt_state = r->wait_input ? PROMPT_READY : PROMPT_NEVER;
        } else {
            r->write_stream = s.stream;
            r->write_fd = S_newio_fileno(s.stream);
            r->state = CON_STATE_WRITE;
            flags = CON_WRITE;
            r->mode = con_intern("w");
        }
        r->open_flags = 0;
        s_connection *live = update_connection(r, flags, ev);
        free_s_connection(r);
        if (s.code == SINK_INPUT) {
            ev->stdin_connection = live;
            ev->stdin_stream = live->read_stream;
        } else if (s.code == SINK_OUTPUT) {
            ev->stdout_connection = live;
            ev->stdout_stream = live->write_stream;
        } else {
            ev->stderr_connection = live;
            ev->stderr_stream = live->write_stream;
        }
        sink_set_bottom(s.code, live, ev);
    }
}

void connection_initCleanup() {
    io_state &st = io_st();
    evaluator_record *ev = S_evaluator;
    // A file written anew whose connection was never closed takes what was
    // written, as its close would give it (one whose writes failed keeps
    // its old contents, and the console says so).
    std::vector<S_newio_stream *> open_anew;
    for (const auto &kv : st.replacing) open_anew.push_back(kv.first);
    for (S_newio_stream *stream : open_anew) {
        st.unwritten_file.clear();
        try {
            ok_close(stream, 1, ev);
        } catch (...) {
        }
        if (ev) {
            if (ev->stdout_stream == stream) ev->stdout_stream = S_newio_stdout;
            if (ev->stderr_stream == stream) ev->stderr_stream = S_newio_stderr;
        }
        std::string failure = take_unwritten_file();
        if (!failure.empty()) std::fprintf(stderr, "Warning: %s\n", failure.c_str());
    }
    st.replacing.clear();
    st.unwritten_file.clear();
    st.fd_tags.clear();
    st.fd_tags.shrink_to_fit();
    std::free(st.default_record);
    st.default_record = nullptr;
    if (ev) sink_free_bottoms(ev);
    std::unordered_set<s_connection *> records;
    for (auto &kv : st.con_table) records.insert(kv.second);
    for (s_connection *r : records) {
        std::free(r->back_buffer);
        std::free(r->file_status);
        S_ok_free(r, ev);
    }
    st.con_table.clear();
    st.inode_table.clear();
    clipboard_connectionCleanup();
    st.current_con = st.last_opened = nullptr;
    if (ev) {
        ev->stdin_connection = ev->stdout_connection = ev->stderr_connection = nullptr;
    }
}

// ---- S objects ----

s_object *alloc_connection_object(const char *class_name, evaluator_record *ev) {
    s_object *object = alcvec(S_MODE_LIST, 3, ev);
    object->value.tree[0] = char_vector("", ev);
    object->value.tree[1] = alcvec(S_MODE_RAW, static_cast<long>(sizeof(s_connection)), ev);
    object->value.tree[2] = char_vector("", ev);
    object->Class = make_s_class(class_name ? class_name : "connection", 1, ev);
    return object;
}

void set_connection_object(s_object *object, s_connection *record, evaluator_record *ev) {
    if (!object || object->mode != S_MODE_LIST || object->length < 2)
        s_error(ev, "Invalid connection object");
    s_object *params = object->value.tree[1];
    if (!params || params->mode != S_MODE_RAW || params->length < static_cast<long>(sizeof(s_connection)))
        s_error(ev, "Invalid connection object: invalid parameters");
    std::memcpy(params->value.Raw, record, sizeof(s_connection));
    // The object may be bound in a longer-lived frame than the current one:
    // its mode component takes the interned text, never storage of this frame.
    const char *mode = con_intern(record->mode ? record->mode : "");
    s_object *text = object->length >= 3 ? object->value.tree[2] : nullptr;
    if (text && text->mode == S_MODE_CHAR && text->length >= 1) {
        if (!text->value.String[0] || std::strcmp(text->value.String[0], mode) != 0)
            text->value.String[0] = const_cast<char *>(mode);
        return;
    }
    if (object->length < 3) object = append_data(object, object->length - 1, 3 - object->length,
                                                 nullptr, ev);
    object->value.tree[2] = char_vector(mode, ev);
}

s_object *new_connection_object(const char *class_name, const char *mode, evaluator_record *ev) {
    io_state &st = io_st();
    s_object *object = alloc_connection_object(class_name, ev);
    if (!st.default_record) st.default_record = make_default_record();
    s_connection record = *st.default_record;
    record.class_name = con_intern(class_name ? class_name : "connection");
    record.Class = object->Class;
    set_connection_object(object, &record, ev);
    if (ev->options && ev->options->check) {
        char *m = object->length >= 3 ? object_text(object->value.tree[2], 0) : nullptr;
        if (!m || *m)
            s_error(ev, "new object of class \"%s\" is not a valid connection", class_name);
    }
    if (mode && *mode) object->value.tree[2] = char_vector(mode, ev);
    return object;
}

s_object *connection_to_object(s_connection *record, evaluator_record *ev) {
    s_object *object = alloc_connection_object(con_class_name(record), ev);
    object->value.tree[0] = char_vector(record->description ? record->description : "", ev);
    set_connection_object(object, record, ev);
    return object;
}

int is_connection_object(s_object *object, evaluator_record *ev) {
    if (!object || !object->Class || !object->Class->name) return 0;
    for (const char *c : class_names)
        if (std::strcmp(object->Class->name, c) == 0) return 1;
    class_record *base = get_s_class("connection", ev);
    return base && class_extends(object->Class, base, ev) ? 1 : 0;
}

void as_s_connection(s_connection *out, s_object *object, evaluator_record *ev) {
    io_state &st = io_st();
    if (!st.default_record) st.default_record = make_default_record();
    if (!object || object->mode != S_MODE_LIST || object->length < 2) {
        s_warning(ev, "Invalid connection object");
        *out = *st.default_record;
        out->description = nullptr;
        return;
    }
    s_object *params = object->value.tree[1];
    if (!params || params->mode != S_MODE_RAW)
        s_error(ev, "need a raw data S object for connection parameters, got \"%s\"",
                params && params->Class && params->Class->name ? params->Class->name : "NULL");
    if (params->length < static_cast<long>(sizeof(s_connection)))
        s_error(ev, "parameter data in S object too small (%ld bytes, need %ld)",
                static_cast<long>(params->length), static_cast<long>(sizeof(s_connection)));
    s_connection stored;
    std::memcpy(&stored, params->value.Raw, sizeof stored);
    if (stored.session && (stored.session == connection_session_id() ||
                           (stored.class_name && std::strcmp(stored.class_name, "pipe") == 0))) {
        s_connection *live = lookup_connection(&stored, ev);
        if (live && live->session == stored.session) {
            *out = *live;
            return;
        }
    }
    *out = *st.default_record;
    take_saved_connection(out, object, stored, "connection");
    out->Class = object->Class;
    // A stale copy keeps its session (so is_open_con can tell it is stale).
    out->session = stored.session;
    init_back_text(out, 0);
    out->file_status = nullptr;
}

void take_saved_connection(s_connection *out, s_object *object, const s_connection &saved,
                           const char *default_class) {
    char *description = object_text(object->value.tree[0], 0);
    out->description = description ? con_intern(description) : nullptr;
    char *mode = object->length >= 3 ? object_text(object->value.tree[2], 0) : nullptr;
    out->mode = con_intern(mode ? mode : "");
    out->class_name =
        con_intern(object->Class && object->Class->name ? object->Class->name : default_class);
    out->read_fd = saved.read_fd;
    out->write_fd = saved.write_fd;
    out->open_flags = saved.open_flags;
    out->read_tag = saved.read_tag;
    out->write_tag = saved.write_tag;
    out->state = saved.state;
}
