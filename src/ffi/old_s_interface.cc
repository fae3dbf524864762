// The old-S command protocol: call_S_Version2 converts the evaluated S
// arguments into an argument directory in the shared index memory, calls
// the command's routine, follows its requests to chain to further commands,
// turns an error return into an S error, re-calls the routine to clean up
// when an S error or an interrupt unwinds the call, and converts the result
// directory back into an S object.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "ffi/ffi_state.h"
#include "core/evaluator.h"
#include "classes/classes.h"
#include "db/db.h"
#include "ffi/entry_points.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/string_utils_f.h"
#include "io/io.h"
#include "storage/storage.h"

using old_s_routine = int32_t (*)(int32_t *);

extern "C" {
// The routine looked up last (first or chained); re-called for clean-up.
S_EXPORT old_s_routine current_old_s_routine = nullptr;
}

namespace {

int32_t *words(int32_t k) { return item_address(k); }

int32_t text_index(const char *text) {
    return text && *text ? store_string(text, static_cast<long>(std::strlen(text))) : 0;
}

const char *text_at(int32_t c) { return c > 1 ? char_address(c) : ""; }


bool is_a(s_object *x, class_record *cl, class_record *to, evaluator_record *ev) {
    return to && (cl == to || isObjectIndex(x, to->number, cl, ev));
}

// An object of a class with slots as the vector or structure a command can
// take: a named vector's data part, a string as character data, a vector
// extension as its plain vector.  Structures stay (their components take
// the slot names).
s_object *slotted_as_plain(s_object *x, class_record *cl, evaluator_record *ev) {
    if (cl == s_named_class()) {
        s_object *data = x->mode == S_MODE_STRUCTURE && x->length > 0 ? x->value.tree[0] : nullptr;
        long m = data ? data->mode : S_MODE_NULL;
        bool plain = (m < TOK_FIRST && m != S_MODE_LIST && m != S_MODE_STRUCTURE) || is_leaf_language_mode(m);
        if (!data || !(plain || m == S_MODE_LIST))
            s_error(ev, "S Version 2 functions can't understand named vector of class \"%s\"",
                    data && data->Class ? data->Class->name : "NULL");
        return m == S_MODE_LIST ? coevec(x, S_MODE_LIST, 0, 0, ev) : data;
    }
    if (x->mode == S_MODE_STRUCTURE) return x;
    if (is_a(x, cl, get_s_class("string", ev), ev)) {
        if (cl == s_character_class()) return x;
        s_object *y = as_class(x, s_character_class(), 0, ev);
        if (!y) s_error(ev, "can't interpret class \"%s\" as an S Version 2 vector", cl->name);
        return y;
    }
    if (is_a(x, cl, s_vector_class(), ev)) {
        s_object *y = as_class(x, s_vector_class(), 0, ev);
        if (y && y->Class == cl) set_class(y, blt_in_NULL, ev);
        if (!y || y->Class == cl)
            s_error(ev, "internal error: can't convert class \"%s\" for S Version 2 object", cl->name);
        return y;
    }
    s_error(ev, "can't interpret class \"%s\" as an S Version 2 vector", cl->name);
}

// A vector entry of the mode and length; the index of its first value.
int32_t new_vector(int32_t mode, int32_t n, int32_t *value) {
    int32_t e = 0;
    mkvec_(&mode, &n, &e, value);
    return e;
}

}  // namespace

// A Dimnames component must be a list; 1 when one of its components is
// empty (the component is then left out), else 0.
int dimnames_has_empty(s_object *x, evaluator_record *ev) {
    if (x->mode != S_MODE_LIST && x->mode != S_MODE_STRUCTURE) {
        Sanity(x, "bad dimnames", ev);
        s_error(ev, "Dimnames of mode \"%s\" can't be passed to old-S function", token_name(x->mode, ev));
    }
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && x->value.tree[i]->length == 0) return 1;
    return 0;
}

int32_t s_to_version2(s_object *x, bool quiet, evaluator_record *ev) {
    if (x && ev->options && ev->options->check) Sanity(x, "Object for conversion for S", ev);
    class_record *slotted = nullptr;
    if (x && x->Class) {
        complete_class(x->Class, ev);
        // A named vector holds its data and names by place, with or without
        // a representation of its class.
        if ((class_has_slots(x->Class) && !x->Class->is_virtual) || x->Class == s_named_class()) {
            slotted = x->Class;
            x = slotted_as_plain(x, slotted, ev);
            if (x->mode != S_MODE_STRUCTURE) slotted = nullptr;
        }
    }
    long mode = x ? x->mode : S_MODE_NULL;
    if (mode >= S_MODE_LGL && mode <= S_MODE_CHAR && x->length == 0) {
        if (quiet) return 0;
        s_error(ev, "Can't pass zero-length vectors to old-S function");
    }
    int32_t value = 0, e = 0;
    switch (mode) {
    case S_MODE_NULL: case S_MODE_MISSING:
        return new_vector(OLD_S_NULL, 0, &value);
    case S_MODE_LGL: case S_MODE_INT: {
        e = new_vector(static_cast<int32_t>(mode), x->length, &value);
        int32_t m = static_cast<int32_t>(mode), n = x->length;
        qcopy_(x->value.Long, words(value), &n, &m);
        return e;
    }
    case S_MODE_REAL: case S_MODE_DOUBLE: {
        e = new_vector(OLD_S_REAL, x->length, &value);
        auto *out = reinterpret_cast<float *>(words(value));
        const int32_t real = OLD_S_REAL;
        for (long i = 0; i < x->length; i++) {
            double v = mode == S_MODE_REAL ? x->value.Float[i] : x->value.Double[i];
            const void *p = mode == S_MODE_REAL ? static_cast<const void *>(x->value.Float + i)
                                                : static_cast<const void *>(x->value.Double + i);
            if (test_na(p, static_cast<int>(mode), ev) != NA_CODE_NONE || std::isinf(v))
                setna2_(out + i, &real);
            else
                out[i] = static_cast<float>(v);
        }
        return e;
    }
    case S_MODE_CHAR: {
        e = new_vector(OLD_S_CHARACTER, x->length, &value);
        // Texts are copied: the command's strings live in the index memory.
        for (long i = 0; i < x->length; i++) {
            const char *s = x->value.String[i] ? x->value.String[i] : "";
            int32_t c = store_string(s, static_cast<long>(std::strlen(s)));
            words(value)[i] = c;
        }
        return e;
    }
    case S_MODE_LIST: case S_MODE_STRUCTURE: {
        int32_t n = x->length;
        int32_t name = text_index(x->name);
        e = alcstx_(&n, &name);
        int32_t d = words(e)[3];
        int32_t p = 0;
        for (long i = 0; i < x->length; i++) {
            s_object *c = x->value.tree[i];
            s_object *slots = slotted ? slotted->slot_names : nullptr;
            const char *given = slots && i < slots->length ? slots->value.String[i] : c ? c->name : nullptr;
            std::string cname = given ? given : "";
            if (!cname.empty() && cname[0] == '.') cname.erase(0, 1);
            if (cname == "Dimnames") {
                // A matrix made from an old-S result holds no dimnames at
                // all: that is left out like one of empty components.
                if (!c || c->mode == S_MODE_NULL || dimnames_has_empty(c, ev)) {
                    words(d)[DIR_COUNT]--;
                    continue;
                }
                cname = "Label";
            }
            int32_t ce = s_to_version2(c, quiet, ev);
            if (quiet && ce == 0) return 0;
            words(ce)[0] = text_index(cname.c_str());
            ++p;
            putel_(&d, &p, &ce);
        }
        return e;
    }
    default:
        s_error(ev, "Can't pass data of mode \"%s\" to old-S function", token_name(mode, ev));
    }
}

s_object *version2_to_s(int32_t e, int depth, evaluator_record *ev) {
    if (e == 0) return S_void;
    const int32_t *w = words(e);
    int32_t mode = w[1], length = w[2];
    switch (mode) {
    case OLD_S_NULL: return alcvec(S_MODE_NULL, 0, ev);
    case OLD_S_LOGICAL: case OLD_S_INTEGER: case OLD_S_REAL: {
        s_object *v = alcvec(mode, length, ev);
        if (length > 0) std::memcpy(v->value.Ptr, words(w[3]), 4 * static_cast<size_t>(length));
        qscan(v->value.Ptr, length, mode, ev);
        return v;
    }
    case OLD_S_CHARACTER: {
        s_object *v = alcvec(S_MODE_CHAR, length, ev);
        for (int32_t i = 0; i < length; i++) v->value.String[i] = c_s_cpy(text_at(words(w[3])[i]), ev);
        return v;
    }
    case OLD_S_REFERENCE: break;
    default: s_error(ev, "internal error: invalid Version 2 mode (%d)", static_cast<int>(mode));
    }
    int32_t d = w[3];
    int32_t n = words(d)[DIR_COUNT];
    int32_t one = 1;
    if (depth == 0 && n == 1) return version2_to_s(gtenty_(&d, &one), 0, ev);
    s_object *list = alcvec(S_MODE_LIST, n, ev);
    bool structure = false;
    for (int32_t i = 1; i <= n; i++) {
        int32_t entry = gtenty_(&d, &i);
        s_object *c = version2_to_s(entry, depth + 1, ev);
        std::string name = text_at(words(entry)[0]);
        if (name == "Data") {
            name = ".Data";
            structure = true;
        } else if (name == "Dim") {
            name = ".Dim";
        } else if (name == "Tsp") {
            if (c->mode != S_MODE_REAL || c->length < 3) s_error(ev, "invalid Tsp in old-S result");
            s_object *tsp = alcvec(S_MODE_DOUBLE, 3, ev);
            for (int k = 0; k < 3; k++) tsp->value.Double[k] = c->value.Float[k];
            c = tsp;
            name = ".Tsp";
        } else if (name == "Label") {
            name = c->mode == S_MODE_CHAR ? ".Label" : ".Dimnames";
        }
        c->name = make_name(name.c_str(), ev)->value.Char;
        list->value.tree[i - 1] = c;
        if (name == ".Data" && i > 1) std::swap(list->value.tree[0], list->value.tree[i - 1]);
    }
    if (structure) {
        list->mode = S_MODE_STRUCTURE;
        list->Class = s_COMMON_class();
        verify_object(list, nullptr, ev);
    }
    return list;
}

namespace {

old_s_routine routine_named(const char *name, evaluator_record *ev) {
    entry_point *r = s_entry_point_named(name, ENTRY_OLD_S, ev);
    return r ? reinterpret_cast<old_s_routine>(entry_address(r, ev)) : nullptr;
}

// Whether the running old-S call is to re-call its routine when it is
// unwound; getds_ withdraws that while it looks an object up.
bool *&cleanup_registered() { return ffi_st().cleanup_registered; }


}  // namespace

// The routine re-called with code 1 (an S error) or 2 (an interrupt).
void version2_cleanup(int32_t code, evaluator_record *ev) {
    in_old_s_call = 1;
    if (current_old_s_routine) {
        current_old_s_routine(&code);
    } else {
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        print_message("Version 2 error handling not done; entry point lost somehow", 0, err, ev);
        S_newio_fputs("\n", err);
        S_newio_fflush(err);
    }
    in_old_s_call = 0;
}

namespace {
// The command's clean-up after its error is reported; a line it reports
// meanwhile is held and dropped, as while the command runs.
void cleanup_after_error(evaluator_record *ev) {
    ffi_state &st = ffi_st();
    std::string outer = std::move(st.command_error);
    bool was_in = st.in_command;
    st.command_error.clear();
    st.in_command = true;
    version2_cleanup(1, ev);
    st.command_error = std::move(outer);
    st.in_command = was_in;
}
}  // namespace

extern "C" S_EXPORT s_object *call_S_Version2(s_object *call, s_object *args, evaluator_record *ev) {
    bool quiet = ev->internal_index % 2 != 0;
    if (!args || args->length < 1) s_error(ev, "S Version 2 interface routine \"%s\" is not in the load table", "");
    const char *routine = string_value(args->value.tree[0], ev);
    if (!routine) routine = "";
    current_old_s_routine = routine_named(routine, ev);
    if (!current_old_s_routine) s_error(ev, "S Version 2 interface routine \"%s\" is not in the load table", routine);

    s_object *list = alcvec(S_MODE_LIST, args->length - 1, ev);
    for (long i = 1; i < args->length; i++) list->value.tree[i - 1] = args->value.tree[i];
    s_object *fn = call && call->length > 0 ? call->value.tree[0] : nullptr;
    const char *fname = fn && (fn->mode == S_MODE_NAME) ? fn->value.Char : fn ? string_value(fn, ev) : nullptr;
    list->name = make_name(fname ? fname : "", ev)->value.Char;

    // Reports name the user's call, not the command's hidden wrapper.
    wrapper_report_scope reports(ev->cur_frame, ev);
    int32_t e = s_to_version2(list, quiet, ev);
    if (quiet && e == 0) return S_void;
    int32_t d = words(e)[3];
    int32_t r = 0;
    bool registered = true;
    struct registration {
        bool *outer = cleanup_registered();
        explicit registration(bool *mine) { cleanup_registered() = mine; }
        ~registration() { cleanup_registered() = outer; }
    } in_call(&registered);
    // The command's serrpr_ line, held for the error its return of 3
    // raises; an outer command's held line waits until this one is done.
    struct held_error {
        ffi_state &st = ffi_st();
        std::string outer = std::move(st.command_error);
        bool was_in = st.in_command;
        held_error() { st.command_error.clear(), st.in_command = true; }
        ~held_error() { st.command_error = std::move(outer), st.in_command = was_in; }
    } held;
    try {
        in_old_s_call = 1;
        r = current_old_s_routine(&d);
        in_old_s_call = 0;
        while (r != 0 && words(r)[DIR_CODE] == OLD_S_CHAIN) {
            int32_t name = words(r)[DIR_NAME];
            if (name == 0) s_error(ev, "Cannot find name for chained old-S function");
            char chained[8];
            std::snprintf(chained, sizeof chained, "z%.5s", char_address(name));
            current_old_s_routine = routine_named(chained, ev);
            if (!current_old_s_routine)
                s_error(ev, "old-S interface routine for \"%s\" is not in load table", chained);
            r = current_old_s_routine(&r);
        }
    } catch (const s_raised_error &) {
        // The error is reported first: the command cleans up as its frame
        // is left, as the evaluator recovers.
        in_old_s_call = 0;
        if (registered) add_exit(cleanup_after_error, ev->cur_frame, ev);
        throw;
    } catch (const s_restart_exception &unwind) {
        in_old_s_call = 0;
        if (registered) version2_cleanup(unwind.code == 2 ? 2 : 1, ev);
        throw;
    }
    std::string message = std::move(held.st.command_error);
    held.st.command_error.clear();
    if (r == 3) s_error(ev, "%s", message.c_str());
    // A line the command reported without failing is printed as it was.
    if (!message.empty()) {
        std::string line = "Error in " + message;
        rtl_line(2, line.data(), static_cast<long>(line.size()));
    }
    if (r == 0 || words(r)[DIR_COUNT] == 0) return S_void;
    const int32_t zero = 0;
    int32_t ref = alcstx_(&zero, &zero);
    words(ref)[3] = r;
    return version2_to_s(ref, 0, ev);
}

extern "C" {

int32_t getds_(const int32_t *name, const int32_t *) {
    evaluator_record *ev = S_evaluator;
    const char *text = text_at(*name);
    if (std::strcmp(text, ".Random.seed") == 0) {
        s_object *seed = alcvec(S_MODE_INT, 12, ev);
        s_warning(ev, "Attempting to read old S Random.seed");
        return s_to_version2(seed, false, ev);
    }
    // The clean-up is withdrawn while the object is found (forcing it may
    // run S code): an error there unwinds the call without re-calling the
    // command.
    bool *registered = cleanup_registered();
    bool was = registered && *registered;
    if (registered) *registered = false;
    s_object *x = get_data(make_name(text, ev), ev);
    if (registered) *registered = was;
    if (!x || x == S_void || x->mode == S_MODE_MISSING) s_error(ev, "Object \"%s\" not found", text);
    return s_to_version2(x, false, ev);
}

void putds_(const int32_t *name) {
    const char *text = text_at(*name);
    if (std::strcmp(text, "Random.seed") == 0) return;
    s_warning(S_evaluator, "Attempting to write S object \"%s\"", text);
}

void cseedi_(void *) { s_error(S_evaluator, "called cseedi"); }
void cseedo_(void *) { s_error(S_evaluator, "called cseedo"); }
void Sfun(void *, void *, void *) {
    s_error(S_evaluator, "Sfun is defunct: use .Internal(..., \"call_S_Version2\")");
}
void get_S_entry(void *) { s_error(S_evaluator, "get_S_entry is defunct"); }
void qscan(void *, long, long, evaluator_record *) {}

}  // extern "C"
