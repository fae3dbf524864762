// Function lookup (the current frame, frame 1, the session database, the
// working chapter, the generic functions, the search list), its .Call
// entries for S code, the match reports of S_amatch, and small debugging
// entries: the frame dump DFRAME and the browser hook B_.
#include <cstring>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "eval/old_dispatch.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/replace.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

s_object *as_function(s_object *candidate, s_object **body, s_object **method, name_table **formals,
                      evaluator_record *ev) {
    if (!candidate || candidate == unset_variable()) return nullptr;
    return function_and_body(candidate, body, method, formals, ev);
}

// The cache slot of an interned text.
function_cache_entry &cache_slot(const char *text, evaluator_record *ev) {
    size_t set = cache_set_of(text, FUNCTION_CACHE_SIZE / CACHE_WAYS);
    return cache_way(ev->function_cache + CACHE_WAYS * set, ev->function_cache_last[set], text);
}

// Frame 1's object while a task runs with it open, else null: part of what
// a cached answer depends on.
s_object *cache_frame1(evaluator_record *ev) {
    return ev->running && frame_active(1, ev) ? ev->Frames->value.tree[0] : nullptr;
}

// The slot holds the answer for the text under the current epoch, frame 1
// and session database.
bool cache_holds(const function_cache_entry &c, const char *text, unsigned long epoch, s_object *frame1,
                 evaluator_record *ev) {
    return c.name == text && c.epoch == epoch && c.frame1 == frame1 && c.session_db == ev->session_db &&
           (!c.searched || c.functions == ev->f_def_generation);
}

// cache_holds for the current frame 1 with fewer loads: an entry made
// while frame 1 was open holds while its object heads the frame list (frame
// 1 goes only with its task, which changes the epoch).
bool cache_holds_now(const function_cache_entry &c, const char *text, evaluator_record *ev) {
    if (c.name != text || c.epoch != shared_names_epoch.load(std::memory_order_relaxed) ||
        c.session_db != ev->session_db || (c.searched && c.functions != ev->f_def_generation))
        return false;
    if (!c.frame1) return !cache_frame1(ev);
    s_object *frames = ev->Frames;
    return frames && frames->length >= 1 && frames->value.tree[0] == c.frame1;
}

// ---- misses ----
// A name no lookup found beyond the current frame is searched again only
// once something it was searched in has changed: a task begun or ended and
// any assignment in frame 1 or the session database (the epoch), an attach,
// a detach or a function cached or dropped (the function table's
// generation), or any object stored on a database.  The generic functions
// are asked afresh every time: their table is one hash lookup.

function_miss_entry &miss_slot(const char *text, evaluator_record *ev) {
    size_t set = cache_set_of(text, FUNCTION_MISS_SIZE / CACHE_WAYS);
    return cache_way(ev->function_misses + CACHE_WAYS * set, ev->function_misses_last[set], text);
}

bool miss_holds(const function_miss_entry &m, const char *text, evaluator_record *ev) {
    return m.name == text && m.epoch == shared_names_epoch.load(std::memory_order_relaxed) &&
           m.frame1 == cache_frame1(ev) && m.session_db == ev->session_db &&
           m.functions == ev->f_def_generation && m.stores == ev->db_stores;
}

// Records that nothing was found for text, with the stamps taken before the
// search began (a search that changed any of them is not recorded).
struct miss_stamps {
    unsigned long epoch, functions, stores;
    s_object *frame1;
    long session_db;
    explicit miss_stamps(evaluator_record *ev)
        : epoch(shared_names_epoch.load(std::memory_order_relaxed)), functions(ev->f_def_generation),
          stores(ev->db_stores), frame1(cache_frame1(ev)), session_db(ev->session_db) {}
    void record(const char *text, evaluator_record *ev) const {
        if (!is_interned_text(text)) return;
        function_miss_entry now{text, epoch, frame1, session_db, functions, stores};
        if (!miss_holds(now, text, ev)) return;
        miss_slot(text, ev) = now;
    }
};

s_object *cached_answer(const function_cache_entry &c, s_object **body, s_object **method) {
    if (body) *body = c.body;
    if (method) *method = c.method;
    return c.function;
}

// The function the search list gives for the name when it comes from the
// working chapter (search position 1): what the user defines there comes
// before a generic function of the same name.  Outputs are set only then.
s_object *working_chapter_function(s_object *name, s_object **body, s_object **method,
                                   name_table **formals, evaluator_record *ev) {
    s_object *b = nullptr, *m = nullptr;
    name_table *t = nullptr;
    s_object *f = read_fun(name, &b, &m, formals ? &t : nullptr, ev, 0, 1);
    f_def_entry *e = f ? f_entry_of(name, ev) : nullptr;
    if (!e || e->function != f || e->position != 1) return nullptr;
    if (body) *body = b;
    if (method) *method = m;
    if (formals) *formals = t;
    return f;
}

s_object *find_function_in(s_object *name, bool generics, s_object **body, s_object **method,
                           name_table **formals, evaluator_record *ev) {
    long here = ev->cur_frame;
    s_object *f = nullptr;
    if (here >= 1 && frame_active(here, ev)) {
        name_table *table = frame_names(here, ev);
        if (table && !may_hold_name(name, table))
            ev->last_slot = 0;  // not a local, as find_local would find
        else
            f = as_function(find_local(name, nullptr, ev), body, method, formals, ev);
    }
    if (f) {
        if (ev->cur_frame != here && frame_active(here, ev)) set_frame(here, ev);
        return f;
    }
    const char *text = name->value.Char;
    if (miss_holds(miss_slot(text, ev), text, ev)) {
        if (generics) f = find_generic_function(name, body, method, formals, ev);
        if (ev->cur_frame != here && frame_active(here, ev)) set_frame(here, ev);
        return f;
    }
    const miss_stamps before(ev);
    bool in_frame1 = ev->running && frame_active(1, ev);
    // What frame 1, the session database and the generics give is kept by
    // name until any of them (or the task) changes; the search list has its
    // own cache.  Formals are analysed afresh.
    function_cache_entry *cached = nullptr;
    if (generics && !formals) {
        s_object *frame1 = cache_frame1(ev);
        unsigned long epoch = shared_names_epoch.load(std::memory_order_relaxed);
        function_cache_entry &c = cache_slot(text, ev);
        if (cache_holds(c, text, epoch, frame1, ev)) return cached_answer(c, body, method);
        if (is_interned_text(text)) {
            cached = &c;
            cached->name = nullptr;
            cached->epoch = epoch;
            cached->frame1 = frame1;
            cached->session_db = ev->session_db;
            cached->searched = false;
        }
    }
    s_object *b = nullptr, *m = nullptr;
    if (!body) body = &b;
    if (!method) method = &m;
    if (in_frame1) f = as_function(frame_lookup(name, 1, ev), body, method, formals, ev);
    if (!f) f = as_function(db_table_lookup(name, ev->session_db, ev), body, method, formals, ev);
    bool searched_working = false;
    if (!f && generics) {
        f = find_generic_function(name, body, method, formals, ev);
        if (f) {
            searched_working = true;
            if (s_object *mine = working_chapter_function(name, body, method, formals, ev)) f = mine;
        }
    }
    // The answer is kept while nothing it came from has changed since.
    auto keep = [&](bool searched) {
        if (!f || !cached || cached->epoch != shared_names_epoch.load(std::memory_order_relaxed)) return;
        cached->function = f;
        cached->body = *body;
        cached->method = *method;
        cached->searched = searched;
        cached->functions = ev->f_def_generation;
        cached->name = name->value.Char;
    };
    keep(searched_working);
    if (!f) {
        f = read_fun(name, body, method, formals, ev, 0);
        // The search list's answer is kept too, while the function table
        // keeps it: that table's changes (an attach or detach, an entry
        // made or dropped) move its generation.
        if (f && get_f_from_table(name, nullptr, nullptr, nullptr, ev) == f) keep(true);
        // Without the generics a miss says nothing of them.
        if (!f && generics) before.record(text, ev);
    }
    if (ev->cur_frame != here && frame_active(here, ev)) set_frame(here, ev);
    return f;
}

S_newio_stream *error_out(evaluator_record *ev) {
    if (ev->stderr_stream) return ev->stderr_stream;
    S_newio_initialize();
    return S_newio_stderr;
}

void debug_line(s_object *x, S_newio_stream *out, evaluator_record *ev) {
    if (!x) {
        S_newio_fputs("<null>\n", out);
        return;
    }
    const char *cls = x->Class && x->Class->name ? x->Class->name : "<unknown>";
    if (x->mode == TOK_NAME)
        S_newio_fprintf(out, "name: %s\n", x->value.Char);
    else
        S_newio_fprintf(out, "mode \"%s\", class \"%s\", length %ld\n", token_name(x->mode, ev), cls,
                        static_cast<long>(x->length));
}

}  // namespace

s_object *cached_function(s_object *name, s_object **body, evaluator_record *ev) {
    const char *text = name->value.Char;
    const function_cache_entry &c = cache_slot(text, ev);
    if (!cache_holds_now(c, text, ev)) return nullptr;
    *body = c.body;
    return c.function;
}

s_object *find_function(s_object *name, s_object **body, s_object **method, name_table **formals,
                        evaluator_record *ev) {
    // The common call: a name that is no local of the current frame, with
    // a cached answer for frame 1, the session database and the generics.
    // Whether the frame is open need not be asked: the locals of a frame
    // not open are not consulted, and the cached answer is the same.
    long here = ev->cur_frame;
    if (!formals && here >= 1) {
        name_table *table = frame_names(here, ev);
        if (table && !may_hold_name(name, table)) {
            const char *text = name->value.Char;
            const function_cache_entry &c = cache_slot(text, ev);
            if (cache_holds_now(c, text, ev)) {
                ev->last_slot = 0;  // not a local, as find_local would find
                return cached_answer(c, body, method);
            }
        }
    }
    return find_function_in(name, true, body, method, formals, ev);
}

s_object *find_generic_function(s_object *name, s_object **body, s_object **method,
                                name_table **formals, evaluator_record *ev) {
    methods_generic *g;
    if (ev->cached_generic_name && ev->cached_generic && name->value.Char == ev->cached_generic_name) {
        g = reinterpret_cast<methods_generic *>(ev->cached_generic);
    } else {
        g = get_generic(name, ev);
        if (!g) return nullptr;
        ev->cached_generic = reinterpret_cast<s_object *>(g);
        ev->cached_generic_name = name->value.Char;
    }
    if (body) *body = g->body;
    if (method) *method = nullptr;
    if (formals) *formals = g->formals;
    return g->function;
}

extern "C" {

S_EXPORT s_object *s_c_find_fun(s_object *name, s_object *generic, s_object *must) {
    evaluator_record *ev = S_evaluator;
    s_object *n = make_name(string_value(name, ev), ev);
    bool with_generics = generic && generic->length > 0 && logical_value(generic, nullptr, ev);
    s_object *f = find_function_in(n, with_generics, nullptr, nullptr, nullptr, ev);
    if (f) return f;
    if (must && must->length > 0 && must->mode != S_MODE_NULL && !logical_value(must, nullptr, ev))
        return blt_in_NULL;
    s_error(ev, "couldn't find function definition for \"%s\"", n->value.Char);
}

S_EXPORT s_object *s_c_exists_fun(s_object *name, s_object *generic) {
    evaluator_record *ev = S_evaluator;
    s_object *n = make_name(string_value(name, ev), ev);
    bool with_generics = generic && generic->length > 0 && logical_value(generic, nullptr, ev);
    s_object *f = with_generics ? find_function(n, nullptr, nullptr, nullptr, ev)
                                : read_fun(n, nullptr, nullptr, nullptr, ev, 0);
    return f ? blt_in_TRUE : blt_in_FALSE;
}

S_EXPORT s_object *S_amatch(s_object *call, s_object *arglist, evaluator_record *ev) {
    s_object *function = element_at(arglist, 0);
    s_object *target = element_at(arglist, 1);
    if (target && target->mode == TOK_EXPRESSION && target->length > 0) target = target->value.tree[0];
    if (!function || function->mode != TOK_FUNCTION)
        s_error_call(function, ev, "Not a valid function definition");
    if (!target || target->mode != TOK_CALL) s_error_call(target, ev, "Not a valid call");
    long index = ev->internal_index;
    if (index != 0 && index != 1) s_error_call(call, ev, "Invalid internal code (%ld) to S_amatch", index);
    if (index == 1 && target->frame) target = copy_data(target, nullptr, ev);
    long f = match_call_args(function, target, 0, nullptr, ev);
    s_object *fo = ev->cur_frame_obj;
    s_object *fargs = frame_f_args(f, ev);
    long nf = formal_count(function);
    auto named = [&](s_object *x, const char *name) {
        if (x->name == name || (x->name && name && std::strcmp(x->name, name) == 0)) return x;
        s_object *h = header_copy(x, ev);
        h->name = const_cast<char *>(name);
        return h;
    };
    if (index == 0) {
        s_object *result = alcvec(S_MODE_LIST, nf, ev);
        s_object *missing = alcvec(S_MODE_LGL, nf, ev);
        for (long k = 0; k < nf; k++) {
            s_object *formal = function->value.tree[k];
            s_object *e = element_at(fargs, k);
            s_object *slot = element_at(fo, k);
            bool supplied = e && e != missing_arg();
            missing->value.Long[k] = supplied ? 0 : 1;
            if (!supplied || slot == unset_variable()) {
                s_object *elements[2] = {supplied ? e : missing_arg(), formal};
                s_object *node = new_node(TOK_ARGUMENT, 2, elements, ev);
                node->name = formal->name;
                result->value.tree[k] = node;
            } else {
                result->value.tree[k] = named(e, formal->name);
            }
        }
        set_attr(result, "missing", missing, ev);  // changes result in place
        return pop_frame(result, ev);
    }
    bool expand = arglist->length >= 3 && logical_value(element_at(arglist, 2), call, ev);
    s_object *out = alcvec(TOK_CALL, 1, ev);
    out->value.tree[0] = target->value.tree[0];
    s_object *trailing = nullptr;
    for (long k = 0; k < nf; k++) {
        s_object *formal = function->value.tree[k];
        s_object *e = element_at(fargs, k);
        if (!e || e == missing_arg()) continue;
        if (formal->name && std::strcmp(formal->name, "...") == 0) {
            if (e->mode != TOK_LPAREN || e->length < 2) continue;
            if (expand) {
                trailing = e;
                continue;
            }
            s_object *list_call = alcvec(TOK_CALL, e->length, ev);
            list_call->value.tree[0] = name_object("list", ev);
            for (long i = 1; i < e->length; i++) list_call->value.tree[i] = e->value.tree[i];
            list_call->name = formal->name;
            append_data(out, out->length, 1, &list_call, ev);
            continue;
        }
        s_object *a = named(e, formal->name);
        append_data(out, out->length, 1, &a, ev);
    }
    if (trailing)
        for (long i = 1; i < trailing->length; i++) append_data(out, out->length, 1, &trailing->value.tree[i], ev);
    return pop_frame(out, ev);
}

S_EXPORT void DFRAME(long f) {
    evaluator_record *ev = S_evaluator;
    if (!ev) return;
    int32_t saved = ev->options ? ev->options->check : 0;
    if (ev->options) ev->options->check = 0;
    S_newio_stream *out = error_out(ev);
    long n = frames_in_use(ev);
    if (f < 1 || f > n) {
        S_newio_fprintf(out, "No frame %ld, only 1 to %ld\n", f, n);
    } else {
        s_object *fo = frame_object_of(f, ev);
        const char *kind = fo && fo->Class == s_replace_class() ? "Replacement frame" : "Frame";
        S_newio_fprintf(out, "%s: %ld, Function \"%s\"\n", kind, f, cur_fun_name(f, 0, ev));
        S_newio_fputs("Call:\n", out);
        debug_line(frame_call_entry(f, ev), out, ev);
        S_newio_fprintf(out, "f_tables[%ld]:\n", f);
        name_table *t = frame_names(f, ev);
        if (t) {
            int32_t pos = -1;
            s_object *name = nullptr;
            long value = 0;
            while (name_table_walk(t, &pos, &name, &value, ev))
                S_newio_fprintf(out, "  %s: %ld\n", name->value.Char, value);
        } else {
            S_newio_fputs("<None>\n", out);
        }
        S_newio_fprintf(out, "f_args[%ld]:\n", f);
        debug_line(frame_f_args(f, ev), out, ev);
        S_newio_fprintf(out, "fun_stack->value.tree[%ld]:\n", f - 1);
        debug_line(frame_function(f, ev), out, ev);
        S_newio_fprintf(out, "Frames->value.tree[%ld]:\n", f - 1);
        for (long i = 0; fo && i < fo->length; i++) {
            S_newio_fprintf(out, "[[%ld]]:\n", i + 1);
            debug_line(fo->value.tree[i], out, ev);
        }
        S_newio_fprintf(out, "   =================== %ld =====================\n", f);
    }
    if (ev->options) ev->options->check = saved;
}

S_EXPORT s_object *s_debug_frame(s_object *frame) {
    evaluator_record *ev = S_evaluator;
    DFRAME(long_value(frame, nullptr, ev));
    return frame;
}

}  // extern "C"

s_object *B_(evaluator_record *ev) {
    static s_object *browser_call = nullptr;
    if (!browser_call) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        s_object *elements[1] = {name_object("browser", ev)};
        browser_call = new_node(TOK_CALL, 1, elements, ev);
        set_perm_ref(browser_call, cons_frame, ev);
    }
    return eval(browser_call, ev);
}

