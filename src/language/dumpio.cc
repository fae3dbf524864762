// The dump module's services over streams and connections: the input and
// output connections of a dump, its clean-up, one object put or got on a
// stream, the objects of the boot file one by one, and the names a restore
// accepts.  The operations on databases and connections built on them are
// db/dump_restore.cc.
#include "language/language.h"

#include "core/core.h"
#include "io/io.h"
#include "language/dump.h"

#include <cstring>

namespace {

// Closes the live entry of a record copy when it is still open.
void close_if_open(s_connection *record, evaluator_record *ev);

}  // namespace

// ---- services --------------------------------------------------------------------

namespace {

void close_if_open(s_connection *record, evaluator_record *ev) {
    s_connection *live = lookup_connection(record, ev);
    if (live) close_connection(live, ev);
}

}  // namespace

void set_dump_input(s_connection *con, int opened_here) {
    dump_state *d = dump_module();
    d->connection = con;
    d->opened_here = opened_here;
    d->in = con ? con->read_stream : nullptr;
    if (con) d->in_record = *con;
}

void set_dump_output(s_connection *con, int opened_here) {
    dump_state *d = dump_module();
    d->out_connection = con;
    d->out_opened_here = opened_here;
    d->out = con ? con->write_stream : nullptr;
    if (con) d->out_record = *con;
}

bool dump_name_is_safe(const char *name) {
    if (!name || !*name) return false;
    if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    if (std::strcmp(name, ".") == 0 || std::strstr(name, "..")) return false;
    return true;
}

void dump_close(evaluator_record *ev) {
    dump_state *d = dump_module();
    if (d->connection) {
        int here = d->opened_here;
        d->connection = nullptr;
        d->opened_here = 0;
        d->in = nullptr;
        if (here) close_if_open(&d->in_record, ev);
    } else if (d->in && d->in_owned) {
        S_newio_stream *in = d->in;
        d->in = nullptr;
        d->in_owned = 0;
        ok_close(in, 1, ev);
    }
    // A stream that belongs to a connection still open is left to it.
    if (d->out_connection) {
        int here = d->out_opened_here;
        d->out_connection = nullptr;
        d->out_opened_here = 0;
        d->out = nullptr;
        if (here) close_if_open(&d->out_record, ev);
    }
    if (d->saved) {
        d->in = d->saved;
        d->saved = nullptr;
    }
    if (d->saved_precision >= 0) {
        int flag = d->saved_precision;
        d->saved_precision = -1;
        set_full_precision(&flag);
    }
}

void dump_data_put(s_object *object, S_newio_stream *stream, evaluator_record *ev) {
    if (!stream)
        s_error(ev, "internal error: the connection for a call to data_put must be open for writing");
    dump_state *d = dump_module();
    dump_precision_scope full;
    struct keep_out {
        dump_state *d;
        S_newio_stream *out;
        ~keep_out() { d->out = out; }
    } keep{d, d->out};
    d->out = stream;
    d->line = 0;
    d->depth = 0;
    dump_put_object(object, 0, ev);
}

s_object *dump_data_get(S_newio_stream *stream, evaluator_record *ev) {
    dump_state *d = dump_module();
    struct keep_in {
        dump_state *d;
        S_newio_stream *in;
        s_connection *con;
        bool given;
        ~keep_in() {
            if (!given) return;
            d->in = in;
            d->connection = con;
        }
    } keep{d, d->in, d->connection, stream != nullptr};
    if (stream) {
        d->in = stream;
        d->connection = nullptr;
    } else if (!d->connection) {
        s_error(ev, "internal error: connection not set up before trying to read symbolic binary object");
    }
    d->depth = 0;
    return dump_get_object(1, 0, ev);
}

s_object *dget_one_object(char **name, evaluator_record *ev) {
    dump_state *d = dump_module();
    char *text = dump_get_string(1, ev);
    *name = text;
    if (!text) return nullptr;
    d->depth = 0;
    s_object *object = dump_get_object(0, 0, ev);
    if (d->depth != 0) s_error(ev, "mismatched levels in boot restor of \"%s\"", text);
    return object;
}
