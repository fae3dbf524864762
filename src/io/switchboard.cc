// The connection switchboard: S_pipe, the one .Internal routine behind the
// S functions on connections.  The .Internal index of the call selects the
// operation: making connections (pipe, file, fifo, text, any class),
// writing and reading lines, closing, testing, refreshing, flushing,
// describing, seeking, counting push-back and the standard connections.
#include "core/core.h"
#include "io/switchboard.h"

#include "core/evaluator.h"
#include "io/connection_table.h"
#include "io/connections.h"
#include "io/io_hooks.h"
#include "io/line_input.h"
#include "io/sinks.h"
#include "io/streams.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

s_object *arg(s_object *arglist, long i) {
    return arglist && i >= 0 && i < arglist->length ? arglist->value.tree[i] : nullptr;
}

bool given(const s_object *x) { return x && x != S_void && x->mode != TOK_MISSING; }

const char *first_text(s_object *x, evaluator_record *ev) {
    if (!given(x) || x->length < 1) return nullptr;
    s_object *c = x->mode == S_MODE_CHAR ? x : coevec(x, S_MODE_CHAR, 0, 63, ev);
    return c && c->length > 0 ? c->value.String[0] : nullptr;
}

s_object *logical(bool v) { return v ? blt_in_TRUE : blt_in_FALSE; }

void need_args(long nargs, long wanted, evaluator_record *ev) {
    if (nargs < wanted) s_error(ev, "Needed %ld arguments, got %d", wanted, static_cast<int>(nargs));
}

// A connection opened by one operation for its own use is closed again on
// every path; the copy finds the live entry even when an error clean-up
// freed it first.
struct one_shot {
    s_connection record{};
    bool here = false;
    evaluator_record *ev;
    explicit one_shot(evaluator_record *e) : ev(e) {}
    void set(s_connection *live, int opened_here) {
        here = opened_here != 0;
        if (live) record = *live;
        if (here) set_last_connection(live);
    }
    void close() {
        if (!here) return;
        here = false;
        if (s_connection *live = lookup_connection(&record, ev)) close_connection(live, ev);
    }
    ~one_shot() {
        if (!here) return;
        try {
            if (s_connection *live = lookup_connection(&record, ev)) close_connection(live, ev);
        } catch (...) {  // the error in flight is the one reported
        }
    }
};

bool is_logical_like(s_object *x, evaluator_record *ev) {
    if (x->mode == S_MODE_LGL) return true;
    class_record *lgl = get_s_class("logical", ev);
    return lgl && x->Class && class_extends(x->Class, lgl, ev);
}

// ---- making connections ----

s_object *make(long index, s_object *arglist, evaluator_record *ev) {
    long nargs = arglist ? arglist->length : 0;
    s_object *description = S_void;
    std::string mode;
    if (nargs == 0) {
        mode = "rw";
    } else {
        description = arg(arglist, 0);
        if (nargs >= 2) {
            s_object *m = arg(arglist, 1);
            if (given(m) && m->length > 0 && is_logical_like(m, ev))
                mode = logical_value(m, nullptr, ev) == 1 ? "*" : "";
            else if (const char *t = first_text(m, ev))
                mode = t;
        }
    }
    bool is_con = given(description) && is_connection_object(description, ev);
    const char *text = is_con ? nullptr : first_text(description, ev);
    bool temporary = !is_con && (!text || !*text);
    const char *class_name = index == 0 ? "pipe" : index == 10 ? "file" : index == 20 ? "fifo" : nullptr;
    if (index == 40) {
        const char *c = first_text(arg(arglist, 3), ev);
        if (c && *c) {
            make_s_class(c, 1, ev);
            class_name = c;
        } else if (is_con && description->Class) {
            class_name = description->Class->name;
        }
    }
    int32_t flags;
    if (!temporary) {
        bool has_blocking = nargs > 2 && given(arg(arglist, 2));
        bool blocking = has_blocking && logical_value(arg(arglist, 2), nullptr, ev) == 1;
        if (mode.empty() && is_con) {
            s_connection rec{};
            as_s_connection(&rec, description, ev);
            flags = rec.open_flags < 0 ? 0 : rec.open_flags;
            mode = rec.mode ? rec.mode : "";
            if (has_blocking) flags = blocking ? (flags & ~CON_NONBLOCK) : (flags | CON_NONBLOCK);
        } else {
            flags = connection_mode(mode.c_str(), blocking, ev);
        }
    } else {
        if (index == 0) s_error(ev, "Only files, fifos can be made as temporaries, not pipes");
        init_temp_file(ev);
        const char *name = temp_file_name();
        if (!name) s_error(ev, "Cannot create temporary file");
        description = STRING_VECTOR(c_s_cpy(name, ev), ev);
        flags = connection_mode(mode.c_str(), index == 10, ev);
    }
    s_object *object = make_connection(description, flags, mode.c_str(), class_name, ev);
    if (temporary) {
        std::string path = first_text(description, ev);
        s_connection rec{};
        as_s_connection(&rec, object, ev);
        s_connection *live = lookup_connection(&rec, ev);
        const char *shown = con_intern("<temporary>");
        if (live) {
            live->description = shown;
            set_connection_object(object, live, ev);
        }
        object->value.tree[0] = STRING_VECTOR(shown, ev);
        // The open descriptor keeps the file alive as long as the connection.
        QvUnlink(path.c_str());
    }
    return object;
}

// ---- lines ----

// Opens the connection for one operation in the given direction (the
// default connection for an empty name); one opened here is closed by shot.
s_connection *open_one_shot(s_object *object, int32_t direction, s_connection *default_con, one_shot &shot,
                            evaluator_record *ev) {
    int here = 0;
    s_connection *live = open_connection(reinterpret_cast<s_connection *>(1), object, direction, &here,
                                         default_con, ev);
    shot.set(live, here);
    if (!live || !is_open_con(live, direction, 0, ev))
        s_error(ev, "Failed to open the connection \"%s\"", live && live->description ? live->description : "");
    return live;
}

s_object *write_lines(s_object *arglist, evaluator_record *ev) {
    need_args(arglist ? arglist->length : 0, 3, ev);
    one_shot shot(ev);
    s_connection *live = open_one_shot(arg(arglist, 1), CON_WRITE, ev->stdout_connection, shot, ev);
    if (!live->write_stream)
        s_error(ev, "Failed to open the connection \"%s\"", live->description ? live->description : "");
    s_object *strings = coevec(arg(arglist, 0), S_MODE_CHAR, 0, 63, ev);
    const char *sep = first_text(arg(arglist, 2), ev);
    if (!sep) sep = "";
    for (long i = 0; strings && i < strings->length; i++) {
        ok_puts(strings->value.String[i] ? strings->value.String[i] : "", live->write_stream, ev);
        ok_puts(sep, live->write_stream, ev);
    }
    ok_flush(live->write_stream, ev);
    shot.close();
    return S_void;
}

s_object *read_lines(s_object *arglist, evaluator_record *ev) {
    need_args(arglist ? arglist->length : 0, 3, ev);
    one_shot shot(ev);
    s_connection *live = open_one_shot(arg(arglist, 0), CON_READ, ev->stdin_connection, shot, ev);
    long n = given(arg(arglist, 1)) ? long_value(arg(arglist, 1), nullptr, ev) : -1;
    bool all = n < 0 || static_cast<uint32_t>(n) == na_pattern;
    long limit = all ? 2147483647L : n;
    bool fewer_ok = given(arg(arglist, 2)) && logical_value(arg(arglist, 2), nullptr, ev) == 1;
    std::vector<std::string> lines;
    lines.reserve(all ? 10 : static_cast<size_t>(std::min<long>(limit, 1 << 16)));
    while (static_cast<long>(lines.size()) < limit) {
        char *line = con_get_line(live, 0, ev);
        if (!line) break;
        std::string s = line;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        lines.push_back(std::move(s));
    }
    if (!all && static_cast<long>(lines.size()) < n && !fewer_ok)
        s_error(ev, "asked for %ld lines from command, got %ld", n, static_cast<long>(lines.size()));
    s_object *result = alcvec(S_MODE_CHAR, static_cast<long>(lines.size()), ev);
    for (size_t i = 0; i < lines.size(); i++) result->value.String[i] = c_s_cpy(lines[i].c_str(), ev);
    shot.close();
    return result;
}

// ---- existing connections ----

struct target {
    s_object *object = nullptr;   // the connection object
    s_connection record{};        // its record
    s_connection *live = nullptr; // the live entry, or null
};

target find_target(s_object *x, bool refresh, evaluator_record *ev) {
    target t;
    if (given(x) && is_connection_object(x, ev)) {
        t.object = refresh && x->frame ? copy_data(x, nullptr, ev) : x;
        as_s_connection(&t.record, t.object, ev);
        t.live = live_connection_of(&t.record, ev);
        if (refresh && t.live) set_connection_object(t.object, t.live, ev);
        return t;
    }
    if (!given(x) || x->mode != S_MODE_CHAR || x->length != 1)
        s_error(ev, "only connection objects or character strings meaningful objects");
    const char *name = x->value.String[0] ? x->value.String[0] : "";
    if (QvStrcasecmp(name, "clipboard") == 0) {
        t.live = clipboard_record();
    } else {
        s_file_status status{};
        if (con_stat_path(name, &status) == 0) t.live = inode_lookup(&status, nullptr, ev);
        if (!t.live) t.live = written_anew(name);
    }
    t.object = t.live ? connection_to_object(t.live, ev) : new_connection_object("connection", nullptr, ev);
    as_s_connection(&t.record, t.object, ev);
    return t;
}

// The record of a connection that is no longer open, reset as closed.
s_object *closed_object(target &t, evaluator_record *ev) {
    s_connection r = t.record;
    r.read_fd = r.write_fd = -1;
    r.read_stream = r.write_stream = nullptr;
    r.read_tag = r.write_tag = 0;
    r.state = CON_CLOSED;
    r.back_buffer = r.back_ptr = nullptr;
    r.back_count = r.back_size = 0;
    r.file_status = nullptr;
    set_connection_object(t.object, &r, ev);
    return t.object;
}

int32_t open_directions(s_connection *live, evaluator_record *ev) {
    int32_t d = 0;
    if (is_open_con(live, CON_READ, 0, ev)) d |= CON_READ;
    if (is_open_con(live, CON_WRITE, 0, ev)) d |= CON_WRITE;
    return d;
}

s_object *existing(long index, s_object *arglist, evaluator_record *ev) {
    target t = find_target(arg(arglist, 0), index == 8, ev);
    if (!t.live) {
        if (index == 3 || index == 8) return closed_object(t, ev);
        return blt_in_FALSE;
    }
    switch (index) {
    case 3: {
        const char *m = first_text(arg(arglist, 1), ev);
        int32_t modes = connection_mode(m ? m : "", 1, ev) & CON_BOTH;
        int32_t open = open_directions(t.live, ev);
        if (modes & open) {
            s_connection copy = *t.live;
            close_connection_modes(t.live, modes & open, ev);
            s_connection *again = lookup_connection(&copy, ev);
            return logical(!again || !open_directions(again, ev));
        }
        return logical(!is_open_con(t.live, 0, 0, ev));
    }
    case 7: {
        const char *m = first_text(arg(arglist, 1), ev);
        int32_t modes = 0;
        if (m && *m) {
            if (std::strchr(m, 'r')) modes |= CON_READ;
            if (std::strchr(m, 'w')) modes |= CON_WRITE;
        }
        long blocking = given(arg(arglist, 2)) ? long_value(arg(arglist, 2), nullptr, ev) : -1;
        if (blocking == 0 || (blocking < 0 && con_is_class(t.live, "fifo"))) modes |= CON_NONBLOCK;
        return logical(is_open_con(t.live, modes, 0, ev) != 0);
    }
    case 8: return t.object;
    case 50:
        if (t.live->state == CON_STATE_WRITE && t.live->write_stream) {
            ok_flush(t.live->write_stream, ev);
            return logical(t.live->pending != 0);
        }
        return blt_in_FALSE;
    default:  // 51
        if (t.live->write_stream) {
            ok_flush(t.live->write_stream, ev);
            return blt_in_TRUE;
        }
        return blt_in_FALSE;
    }
}

s_connection *record_of(s_object *x, s_connection *out, evaluator_record *ev) {
    as_s_connection(out, x, ev);
    s_connection *live = lookup_connection(out, ev);
    return live ? live : out;
}

s_object *input_waiting(s_object *arglist, evaluator_record *ev) {
    if (!arglist || arglist->length < 1) s_error(ev, "no argument");
    s_connection rec{};
    s_connection *r = record_of(arg(arglist, 0), &rec, ev);
    if (r->back_count > 0) return blt_in_TRUE;
    if (r->read_fd < 0) return blt_in_FALSE;
    if (!io_input_waiting(r->read_fd, 0, ev)) return blt_in_FALSE;
    if (r->open_flags & CON_NONBLOCK) con_get_all(r, 0, ev);
    return blt_in_TRUE;
}

s_object *describe(s_object *arglist, evaluator_record *ev) {
    if (!arglist || arglist->length < 1) s_error(ev, "Need an argument");
    s_connection rec{};
    as_s_connection(&rec, arg(arglist, 0), ev);
    s_connection *r = update_connection(&rec, 0, ev);
    return con_describe(r, ev);
}

s_object *seek(s_object *arglist, evaluator_record *ev) {
    long nargs = arglist ? arglist->length : 0;
    need_args(nargs, 3, ev);
    s_connection rec{};
    as_s_connection(&rec, arg(arglist, 0), ev);
    s_object *p = given(arg(arglist, 1)) ? coevec(arg(arglist, 1), S_MODE_INT, 0, 63, ev) : nullptr;
    long position = 0;
    int origin = SEEK_CUR;
    if (p && p->length > 0) {
        position = p->value.Long[0];
        if (static_cast<uint32_t>(p->value.Long[0]) == na_pattern || position < 0)
            s_error(ev, "Invalid seek position, must be integer >=0");
        origin = SEEK_SET;
        if (p->length > 1) {
            long o = p->value.Long[1];
            origin = o == 1 ? SEEK_CUR : o == 2 ? SEEK_END : SEEK_SET;
        }
    }
    const char *m = first_text(arg(arglist, 2), ev);
    int side;
    if (!m || !*m || *m == '*')
        side = 0;
    else if (*m == 'r')
        side = 1;
    else if (*m == 'w')
        side = 2;
    else
        s_error(ev, "invalid mode for seek: \"%s\"", m);
    s_object *result = alcvec(S_MODE_INT, 1, ev);
    long previous = con_seek(&rec, position, origin, side, ev);
    result->value.Long[0] = static_cast<int32_t>(previous);
    return result;
}

s_object *push_back_lines(s_object *arglist, evaluator_record *ev) {
    if (!arglist || arglist->length < 1) s_error(ev, "no argument");
    s_connection rec{};
    s_connection *r = record_of(arg(arglist, 0), &rec, ev);
    s_object *result = alcvec(S_MODE_INT, 1, ev);
    long lines = 0;
    if (r->back_count > 0 && r->back_ptr)
        for (long i = 0; i < r->back_count; i++) lines += r->back_ptr[i] == '\n';
    result->value.Long[0] = static_cast<int32_t>(lines);
    return result;
}

s_object *standard(long index, evaluator_record *ev) {
    s_connection *r = nullptr;
    switch (index) {
    case 100: r = ev->stdin_connection; break;
    case 101: r = ev->stdout_connection; break;
    case 102: r = ev->stderr_connection; break;
    case 103:
        if (ev->options && ev->options->echo) r = echo_connection();
        break;
    case 104: r = io_audit_connection(); break;
    case 105: r = clipboard_record(); break;
    default: return blt_in_NULL;
    }
    if (!r) return blt_in_NULL;
    return connection_to_object(r, ev);
}

}  // namespace

extern "C" {

S_EXPORT s_object *S_pipe(s_object *call, s_object *arglist, evaluator_record *ev) {
    (void)call;
    long index = ev->internal_index;
    switch (index) {
    case 0:
    case 10:
    case 20:
    case 40: return make(index, arglist, ev);
    case 30: {
        s_object *x = arg(arglist, 0);
        return create_textConnection(given(x) ? coevec(x, S_MODE_CHAR, 0, 63, ev) : alcvec(S_MODE_CHAR, 0, ev), ev);
    }
    case 1: return write_lines(arglist, ev);
    case 2: return read_lines(arglist, ev);
    case 3:
    case 7:
    case 8:
    case 50:
    case 51: return existing(index, arglist, ev);
    case 4: return input_waiting(arglist, ev);
    case 5: return describe(arglist, ev);
    case 6: return seek(arglist, ev);
    case 9: return push_back_lines(arglist, ev);
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
    case 105: return standard(index, ev);
    default: s_error(ev, "Invalid index (%d) to S_pipe internal code", static_cast<int>(index));
    }
}

}  // extern "C"
