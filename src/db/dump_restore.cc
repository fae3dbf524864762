// Dump and restore operations: data.dump of named objects of a database,
// data.restore of a dump file (into a database or an evaluation frame), the
// single-object put and get on connections, and the boot restore that
// fills a fresh session's first database from "all.Sdata" and "meta.Sdata".
//
// A restore reads every object of the file before it stores any, so that a
// malformed dump raises its error and leaves the target unchanged.
#include "db/dump_restore.h"

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/frame_names.h"
#include "db/objects_index.h"
#include "db/search.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

int flag_value(s_object *x, evaluator_record *ev) {
    if (!x || x == S_void || x->mode == TOK_MISSING || x->length < 1) return 0;
    return logical_value(x, nullptr, ev) == 1;
}

long long_arg(s_object *x, long fallback, evaluator_record *ev) {
    if (!x || x == S_void || x->mode == TOK_MISSING || x->length < 1) return fallback;
    return long_value(x, nullptr, ev);
}

const char *description_of(const s_connection *con) {
    return con && con->description ? con->description : "";
}

// The dump module's state for one operation: finish() runs dump_close on
// the normal path (its errors propagate); when an error unwinds, the
// destructor runs it and drops a second failure, so the first error stays
// the one reported.
struct dump_operation {
    evaluator_record *ev;
    bool armed = true;
    explicit dump_operation(evaluator_record *e) : ev(e) {}
    void finish() {
        armed = false;
        dump_close(ev);
    }
    void keep_open() { armed = false; }
    ~dump_operation() {
        if (!armed) return;
        try {
            dump_close(ev);
        } catch (...) {
        }
    }
    dump_operation(const dump_operation &) = delete;
    dump_operation &operator=(const dump_operation &) = delete;
};

// Saves and restores the line scanner around a reader of our own.
struct scanner_scope {
    evaluator_record *ev;
    explicit scanner_scope(evaluator_record *e) : ev(e) { push_buf_stack(ev); }
    ~scanner_scope() { pop_buf_stack(ev); }
    scanner_scope(const scanner_scope &) = delete;
    scanner_scope &operator=(const scanner_scope &) = delete;
};

void select_full_precision(dump_state *d) {
    int flag = 1;
    set_full_precision(&flag);
    if (d->saved_precision < 0) d->saved_precision = flag;
}

s_connection *open_for_writing(s_object *file, int *opened_here, evaluator_record *ev) {
    s_connection *con = open_connection(nullptr, file, CON_WRITE, opened_here, ev->stdout_connection, ev);
    if (!con || !is_open_con(con, CON_WRITE, 0, ev) || !con->write_stream)
        s_error(ev, "Failed to open the connection \"%s\"", description_of(con));
    return con;
}

// The database of a where argument: the table index + 1, -3 when absent.
long where_position(s_object *where, int purpose, evaluator_record *ev) {
    return database_position(where, 0, purpose, ev);
}

struct restored_object {
    std::string name;
    s_object *object;
};

// The dump keeps a class vector of several classes as the object's class
// component; restored into another project, each such vector teaches its
// inheritance again, as setting it would, so the object has its whole class.
void learn_class_vectors(s_object *x, int depth, evaluator_record *ev) {
    if (!x || depth > 100 || !mode_is_recursive(x->mode)) return;
    for (long i = 0; i < x->length; i++) {
        s_object *e = x->value.tree[i];
        if (!e) continue;
        if (x->mode == S_MODE_STRUCTURE && e->mode == S_MODE_CHAR && e->length >= 2 && e->name &&
            std::strcmp(e->name, "class") == 0)
            do_old_classes(e, ev);
        else
            learn_class_vectors(e, depth + 1, ev);
    }
}

// The old-style class vector of several classes that an object's class
// stands for in this session, or null when its class line tells all.
s_object *class_vector_of(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class;
    if (!cl || cl->number <= 0 || cl == token_class(x->mode, ev)) return nullptr;
    complete_class(cl, ev);
    s_object *v = old_inheritance_vector(cl->number);
    return v && v->mode == S_MODE_CHAR && v->length >= 2 ? v : nullptr;
}

// An element of a structure written with its tag.
s_object *tagged(s_object *x, const char *tag, evaluator_record *ev) {
    s_object *e = duplicate_header(x, ev);
    e->name = make_name(tag, ev)->value.Char;
    return e;
}

// What the dump writes for x.  A class vector set on an object (class(x) <-
// c("foo", "bar")) lives with the class of the session, and the class line
// names its first class only: such an object, also as an element, is written
// with the vector as its class component, the form structure(x, class = ...)
// makes, which every reader of dumps takes and a restore learns the
// inheritance from.  x itself when nothing in it needs that.  The data is
// not copied: what is returned is only written.
s_object *with_class_vectors(s_object *x, int depth, evaluator_record *ev) {
    if (!x || depth > 100) return x;
    bool recursive = x->mode == S_MODE_LIST || x->mode == S_MODE_STRUCTURE;
    if (!recursive && !mode_is_atomic(x->mode)) return x;
    s_object *out = x;
    for (long i = 0; recursive && i < x->length; i++) {
        s_object *e = x->value.tree[i];
        s_object *w = with_class_vectors(e, depth + 1, ev);
        if (w == e) continue;
        if (out == x) {
            out = alcvec(x->mode, x->length, ev);
            out->Class = x->Class;
            out->name = x->name;
            for (long k = 0; k < x->length; k++) out->value.tree[k] = x->value.tree[k];
        }
        out->value.tree[i] = w;
    }
    // Vectors, lists and structures of either (data frames, fits) alike; a
    // structure that already has a class component is written as it is.
    if (x->mode == S_MODE_STRUCTURE && (x->length < 1 || !x->value.tree[0] || x_which_comp("class", x, ev) > 0))
        return out;
    s_object *chain = class_vector_of(x, ev);
    if (!chain) return out;
    s_object *s;
    if (x->mode == S_MODE_STRUCTURE) {
        s = alcvec(S_MODE_STRUCTURE, out->length + 1, ev);
        for (long k = 0; k < out->length; k++) s->value.tree[k] = out->value.tree[k];
    } else {
        s = alcvec(S_MODE_STRUCTURE, 2, ev);
        s_object *data = tagged(out, ".Data", ev);
        data->Class = token_class(x->mode, ev);
        s->value.tree[0] = data;
    }
    s->value.tree[s->length - 1] = tagged(chain, "class", ev);
    s->Class = x->Class;
    s->name = x->name;
    return s;
}

// Reads name lines and objects to the end of input.
std::vector<restored_object> read_all(char *first_name, int old, evaluator_record *ev) {
    dump_state *d = dump_module();
    std::vector<restored_object> out;
    for (char *name = first_name; name; name = dump_get_string(1, ev)) {
        if (!dump_name_is_safe(name)) s_error(ev, "invalid object name \"%s\" in restore file", name);
        d->restoring = c_s_cpy(name, ev);
        d->depth = 0;
        s_object *object = dump_get_object(0, old, ev);
        if (d->depth != 0) s_error(ev, "mismatched levels in restoring object \"%s\"", name);
        learn_class_vectors(object, 0, ev);
        out.push_back({d->restoring, object});
    }
    d->restoring = nullptr;
    return out;
}

// The restore behind data_restore; booting leaves the stream open for
// dget_one_object.
s_object *restore(s_object *file, s_object *verbose, s_object *where, bool booting,
                  evaluator_record *ev) {
    dump_state *d = dump_module();
    dump_operation op(ev);
    std::unique_ptr<scanner_scope> scanner;
    if (booting) {
        const char *path = file && file->mode == S_MODE_CHAR && file->length > 0 ? file->value.String[0] : "";
        std::FILE *probe = std::fopen(path, "r");
        if (!probe) {
            int e = errno;
            char message[1024];
            std::snprintf(message, sizeof message, "Couldn't open file \"%s\" for boot data restore: %s",
                          path, std::strerror(e));
            s_terminate(message);
        }
        std::fclose(probe);
        d->in = ok_open(path, "r", 0, "booting S", nullptr, ev);
        d->in_owned = 1;
        d->connection = nullptr;
    } else {
        scanner = std::make_unique<scanner_scope>(ev);
        int opened_here = 0;
        s_connection *con = con_setup_input(file, &opened_here, ev);
        set_dump_input(con, opened_here);
    }
    d->line = 0;
    d->verbose = flag_value(verbose, ev);
    d->depth = 0;
    scoped_alloc_frame frame1(1, ev);
    char *first = dump_get_string(1, ev);
    if (!first) {
        s_warning(ev, "Empty restore file \"%s\"", booting ? "<no file>" : description_of(d->connection));
        op.finish();
        return S_void;
    }
    if (booting) {
        op.keep_open();  // the boot reads on through dget_one_object
        return blt_in_NULL;
    }
    int meta = 0, old = 0;
    char *name = nullptr;
    if (std::strcmp(first, DUMP_HEADER_REGULAR) == 0 || std::strcmp(first, DUMP_HEADER_META) == 0) {
        meta = std::strcmp(first, DUMP_HEADER_META) == 0;
        name = dump_get_string(1, ev);
    } else {
        old = 1;
        name = first;
    }
    long position = where_position(where, meta, ev);
    if (position == -3) s_error(ev, "The requested %s database does not exist", meta ? "meta-data" : "");
    std::vector<restored_object> objects = read_all(name, old, ev);
    for (restored_object &r : objects) db_put_data(r.name.c_str(), position - 1, r.object, ev);
    op.finish();
    return file;
}

}  // namespace

// ---- restore into a frame ---------------------------------------------------------

long dump_restore_to_frame(const char *path, long frame, evaluator_record *ev) {
    dump_state *d = dump_module();
    dump_operation op(ev);
    scanner_scope scanner(ev);
    d->in = ok_open(path, "r", 0, "restore", nullptr, ev);
    d->in_owned = 1;
    d->connection = nullptr;
    d->line = 0;
    d->depth = 0;
    d->verbose = 0;
    if (frame != SESSION_FRAME && frame != SESSION_META_FRAME && frame < 1)
        s_error(ev, "internal error: cannot restore into frame %ld", frame);
    scoped_alloc_frame in_frame(frame >= 1 ? frame : 1, ev);
    char *first = dump_get_string(1, ev);
    if (!first) {
        op.finish();
        return 0;
    }
    int old = 0;
    char *name = first;
    if (std::strcmp(first, DUMP_HEADER_REGULAR) == 0 || std::strcmp(first, DUMP_HEADER_META) == 0)
        name = dump_get_string(1, ev);
    else
        old = 1;
    std::vector<restored_object> objects = read_all(name, old, ev);
    for (restored_object &r : objects) {
        if (frame >= 1)
            set_in_frame(frame, r.object, make_name(r.name.c_str(), ev), ev);
        else {  // a session frame: bound in its own table, copied into its storage
            scoped_alloc_frame session(frame, ev);
            set_in_frame(frame, copy_data(r.object, nullptr, ev), make_name(r.name.c_str(), ev), ev);
        }
    }
    op.finish();
    return static_cast<long>(objects.size());
}

// ---- entry points -------------------------------------------------------------------

extern "C" {

S_EXPORT s_object *S_data_dump2(s_object *file, s_object *names, s_object *where, s_object *meta,
                                s_object *old, s_object *direct, s_object *test,
                                s_object *no_header) {
    evaluator_record *ev = S_evaluator;
    dump_state *d = dump_module();
    int opened_here = 0;
    s_connection *con = open_for_writing(file, &opened_here, ev);
    dump_operation op(ev);
    set_dump_output(con, opened_here);
    d->line = 0;
    select_full_precision(d);
    d->depth = 0;
    int is_old = flag_value(old, ev);
    if (flag_value(direct, ev)) {
        // A connection the caller opened stays open for further objects; one
        // opened here is flushed and closed like any other dump's.
        dump_put_object(is_old ? names : with_class_vectors(names, 0, ev), is_old, ev);
        ok_flush(con->write_stream, ev);
        op.finish();
        return S_void;
    }
    s_object *call = nullptr;
    if (test && object_is_class(test, s_function_class(), ev)) {
        call = alcvec(TOK_CALL, 2, ev);
        call->value.tree[0] = test;
        call->value.tree[1] = blt_in_NULL;
        set_precious(call, nullptr, ev);
    }
    s_object *chars = coevec(names, S_MODE_CHAR, 0, 0, ev);
    long code = long_arg(meta, 0, ev);
    if (!is_old) {
        if (code != 0 && code != 1)
            s_error(ev, "Invalid code for meta-data: %d (must be 0=regular or 1=meta)", static_cast<int>(code));
        if (!flag_value(no_header, ev)) dump_put_line(code == 1 ? DUMP_HEADER_META : DUMP_HEADER_REGULAR, ev);
    }
    long position = where_position(where, code == 1 ? 1 : 0, ev);
    for (long i = 0; chars && i < chars->length; i++) {
        const char *name = chars->value.String[i] ? chars->value.String[i] : "";
        if (position == -3)
            s_error(ev, "The requested %s database does not exist",
                    code == 1 ? "meta-data" : code == 2 ? "help" : "");
        s_object *object = read_data(name, 0, 1, ev->cur_frame, position - 1, static_cast<int>(code), nullptr, ev, 0);
        if (!object) {
            s_warning(ev, "Couldn't find \"%s\" to dump", name);
            continue;
        }
        incr_ref_count(object, 1, nullptr, ev);
        struct release {  // the count goes back also when an error unwinds
            s_object *object;
            evaluator_record *ev;
            bool armed = true;
            ~release() {
                if (!armed) return;
                try {
                    decr_ref_count(object, 1, nullptr, ev);
                } catch (...) {
                }
            }
        } keep{object, ev};
        bool wanted = true;
        if (call) {
            // The object goes to the test unnamed: the name it is stored
            // under would match it to a formal of that name.
            s_object *given = object;
            if (object->name && *object->name) {
                given = duplicate_header(object, ev);
                given->name = Empty_name->value.Char;
                given->frame = nullptr;
                given->Type = S_TYPE_OBJECT;
            }
            call->value.tree[1] = given;
            s_object *keep_it = upcalls().eval_at(call, ev->cur_frame, ev);
            call->value.tree[1] = blt_in_NULL;
            wanted = logical_value(keep_it, nullptr, ev) == 1;
        }
        if (wanted) {
            d->depth = 0;
            dump_put_line(name, ev);
            // The old form is made on a copy: make_old changes its object.
            s_object *written = object;
            if (is_old) {
                written = copy_data(object, nullptr, ev);
                make_old(written, ev);
            } else {
                written = with_class_vectors(object, 0, ev);
            }
            dump_put_object(written, is_old, ev);
        }
        keep.armed = false;
        decr_ref_count(object, 1, nullptr, ev);
    }
    op.finish();
    return S_void;
}

S_EXPORT s_object *data_dump(s_object *file, s_object *names, s_object *where, s_object *meta,
                             s_object *old, s_object *direct, s_object *test) {
    return S_data_dump2(file, names, where, meta, old, direct, test, blt_in_FALSE);
}

S_EXPORT s_object *data_restore(s_object *file, s_object *verbose, s_object *where) {
    return restore(file, verbose, where, false, S_evaluator);
}

S_EXPORT s_object *s_data_put(s_object *object, s_object *connection) {
    evaluator_record *ev = S_evaluator;
    int opened_here = 0;
    s_connection *con = open_for_writing(connection, &opened_here, ev);
    dump_operation op(ev);
    set_dump_output(con, opened_here);
    dump_data_put(with_class_vectors(object, 0, ev), con->write_stream, ev);
    ok_flush(con->write_stream, ev);
    op.finish();
    return S_void;
}

S_EXPORT s_object *s_data_get(s_object *connection, s_object *eof_ok, s_object *default_value) {
    evaluator_record *ev = S_evaluator;
    dump_state *d = dump_module();
    scanner_scope scanner(ev);
    int opened_here = 0;
    s_connection *con = con_setup_input(connection, &opened_here, ev);
    dump_operation op(ev);
    set_dump_input(con, opened_here);
    d->line = 0;
    s_object *object = dump_data_get(nullptr, ev);
    learn_class_vectors(object, 0, ev);
    if (!object && !flag_value(eof_ok, ev))
        s_error(ev, "end of file getting object from \"%s\"", description_of(con));
    op.finish();
    return object ? object : default_value;
}

S_EXPORT s_object *S_boot_restore(evaluator_record *ev) {
    s_object *one = alcvec(S_MODE_INT, 1, ev);
    one->value.Long[0] = 1;
    s_object *result = blt_in_NULL;
    const char *files[] = {"all.Sdata", "meta.Sdata"};
    for (long meta = 0; meta < 2; meta++) {
        restore(STRING_VECTOR(files[meta], ev), blt_in_FALSE, one, true, ev);
        dump_operation op(ev);
        result = boot_objects(one, meta, ev);
        op.finish();
    }
    return result;
}

S_EXPORT s_object *S_dump(s_object *, s_object *, evaluator_record *ev) {
    s_error(ev, "S_dump is a defunct entry: use data.dump()");
}

S_EXPORT s_object *S_restore(s_object *, s_object *, evaluator_record *ev) {
    s_error(ev, "Defunct: use data.restore()");
}

}  // extern "C"
