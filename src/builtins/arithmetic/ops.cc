// The operator entry and the binary engine: operands unwrapped and checked,
// their common mode and the length rule, the result shaped by dim, window
// or structure slots, the kernel run, and the unused temporary let go.
//
// Invariant of the result: when it shares storage with an operand, that
// operand was unbound and unshared, it is the template (the longest, read
// from offset 0), and every kernel reads element i before it writes
// element i.
#include "builtins/arithmetic/ops.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "builtins/arithmetic/arith.h"
#include "builtins/arithmetic/compare.h"
#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/strings/bytes.h"
#include "builtins/summaries/tabulate.h"
#include "builtins/structure/tsp.h"
#include "classes/classes.h"
#include "core/core.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage_types.h"

int32_t old_attr_union_flag = 0;

namespace {

bool absent(const s_object *x) { return !x || x == S_void || x->mode == S_MODE_MISSING; }
bool is_structure(const s_object *x) { return x && x->mode == S_MODE_STRUCTURE; }
s_object *first_component(s_object *x) { return x->length > 0 ? x->value.tree[0] : nullptr; }

// The frame object of the allocation frame, or null without frames.
s_object *alloc_frame_object(evaluator_record *ev) {
    s_object *fo = get_frame_pointer(ev->alloc_frame, ev);
    return fo && fo != blt_in_NULL ? fo : nullptr;
}

// Frees the values of a temporary operand at once.  The header stays,
// emptied, because the caller's argument list may still name it: a later
// count on it then finds nothing to count.
void release_temporary(s_object *obj, evaluator_record *ev) {
    if (!op_reusable(obj, ev) || !has_counted_values(obj)) return;
    s_object *fo = alloc_frame_object(ev);
    if (!fo) return;
    incr_ref_count(obj, 1, fo, ev);
    decr_in_frame(obj, 1, fo, ev);
    obj->frame = nullptr;
    obj->value.Ptr = nullptr;
    obj->length = 0;
    obj->nalloc = 0;
}

// The time-series parameters of a structure as three doubles; false when
// it has none.
bool tsp_of(s_object *x, double out[3], evaluator_record *ev) {
    s_object *t = get_tsp(x, ev);
    if (!t || t == blt_in_NULL || t->mode == S_MODE_NULL || t->length < 3) return false;
    if (t->mode != S_MODE_DOUBLE) t = coevec(t, S_MODE_DOUBLE, 0, 1, ev);
    for (int i = 0; i < 3; i++) out[i] = t->value.Double[i];
    return true;
}

bool has_dim(s_object *d) { return d && d != blt_in_NULL && d->mode != S_MODE_NULL; }

// Errors of the kernels that depend on the common mode alone, raised before
// any result is built.
void check_kernel_mode(int code, long mode, evaluator_record *ev) {
    if (code == OP_INTDIV && mode == S_MODE_COMPLEX) op_mode_error(code, ev);
    if (code >= OP_NE && code <= OP_GE) {
        switch (mode) {
        case S_MODE_LGL:
        case S_MODE_INT:
        case S_MODE_REAL:
        case S_MODE_DOUBLE:
        case S_MODE_COMPLEX:
        case S_MODE_CHAR:
        case S_MODE_NULL: return;
        default: {
            static const char *const words[] = {"!=", "<", "<=", "==", ">", ">="};
            s_error(ev, "%s operation on mode \"%s\" undefined", words[code - OP_NE],
                    token_name(mode, ev));
        }
        }
    }
}

void run_kernel(int code, long mode, void *r, const op_operand &a, const op_operand &b, long n,
                evaluator_record *ev) {
    if (code <= OP_DIV)
        arith_kernel(code, mode, r, a, b, n, ev);
    else if (code == OP_OR || code == OP_AND)
        logical_kernel(code, static_cast<int32_t *>(r), a, b, n);
    else if (code <= OP_GE)
        compare_kernel(code, mode, static_cast<int32_t *>(r), a, b, n, ev);
    else
        cmp3_kernel(mode, r, a, b, n, ev);
}

// The scalar road of do_binary_op; null for operands that take the general road.
s_object *scalar_op(int code, s_object *x, s_object *y, evaluator_record *ev) {
    if (!x || !y || x->length != 1 || y->length != 1 || x == S_void || y == S_void) return nullptr;
    const long mode = scalar_op_mode(code, x->mode, y->mode);
    if (!mode) return nullptr;
    // As the general road: the second operand is the template.
    s_object *result = op_result_vector(y, mode, !op_reusable(y, ev), ev);
    scalar_op_run(code, x->mode, result->value.Ptr, x->value.Ptr, y->value.Ptr, ev);
    if (x != y && x != result && x->value.Ptr != result->value.Ptr) release_temporary(x, ev);
    return result;
}

// A component of a bound operand for the result: a header of the result's
// own over the same values, which stay counted by the operand's binding and
// so are copied before anything changes them in place (names, dim, levels
// of a long vector then cost no copy per operation).  An unbound component
// could be overwritten as a temporary's: that one is copied.
s_object *shared_component(s_object *c, evaluator_record *ev) {
    if (!c) return c;
    return c->frame ? s_header_for_object(c, nullptr, ev) : copy_data(c, nullptr, ev);
}

}  // namespace

// ---- scalars ----------------------------------------------------------------------

void scalar_op_run(int code, long mode, void *result, const void *x, const void *y,
                   evaluator_record *ev) {
    if (scalar_op_quick(code, mode, result, x, y)) return;
    run_kernel(code, mode, result, op_operand{x, 1, 0}, op_operand{y, 1, 0}, 1, ev);
}

// ---- operands ---------------------------------------------------------------------

s_object *op_data_part(s_object *object, evaluator_record *ev) {
    while (is_structure(object) && object->length > 0) object = object->value.tree[0];
    return slot_data_part(object, ev);
}

s_object *data_of_structure(s_object *object, evaluator_record *ev) {
    if (!is_structure(object) || object->length != 1) return object;
    s_object *c = object->value.tree[0];
    if (!c || !c->name || std::strcmp(c->name, ".Data") != 0)
        s_error(ev, "Inconsistent component name; should be .Data");
    return c;
}

s_object *drop_label(s_object *object, evaluator_record *ev) {
    if (!is_structure(object)) return object;
    long p = -1;
    for (long i = 0; i < object->length; i++) {
        s_object *c = object->value.tree[i];
        if (c && c->name && std::strcmp(c->name, ".Label") == 0) {
            p = i;
            break;
        }
    }
    if (p < 0) return object;
    if (!op_reusable(object, ev)) object = copy_data(object, nullptr, ev);
    object->value.tree[p] = object->value.tree[object->length - 1];
    object->length--;
    return data_of_structure(object, ev);
}

int same_dim(s_object *dim1, s_object *dim2) {
    if (!dim1 || !dim2 || dim1->length != dim2->length) return 0;
    evaluator_record *ev = S_evaluator;
    if (dim1->mode != S_MODE_INT) dim1 = coevec(dim1, S_MODE_INT, 0, 1, ev);
    if (dim2->mode != S_MODE_INT) dim2 = coevec(dim2, S_MODE_INT, 0, 1, ev);
    for (long i = 0; i < dim1->length; i++)
        if (dim1->value.Long[i] != dim2->value.Long[i]) return 0;
    return 1;
}

int ts_overlap(const double *tsp1, const double *tsp2, double *start, double *end,
               double *frequency, long *offset1, long *offset2) {
    double s1 = tsp1[0], e1 = tsp1[1], f1 = tsp1[2];
    double s2 = tsp2[0], e2 = tsp2[1], f2 = tsp2[2];
    if (std::fabs(f1 - f2) > 0.001) return 0;
    *start = s1 > s2 ? s1 : s2;
    *end = e1 < e2 ? e1 : e2;
    *frequency = f1;
    if (*start > *end) return 0;
    *offset1 = static_cast<long>(std::trunc((*start - s1) * f1 + 0.01));
    *offset2 = static_cast<long>(std::trunc((*start - s2) * f2 + 0.01));
    if (s1 == s2 && e1 == e2) return 4;
    if (*start == s1 && *end == e1) return 2;
    if (*start == s2 && *end == e2) return 1;
    return 3;
}

// ---- results -----------------------------------------------------------------------

s_object *op_result_vector(s_object *data, long mode, int copy, evaluator_record *ev) {
    int from = mode_size(data->mode), to = mode_size(mode);
    // Character storage is never reused: its strings may live in a block
    // of their own that the vector's release must find.
    if (!copy && to > 0 && from >= to && mode_is_atomic(data->mode) && data->mode != S_MODE_CHAR &&
        op_reusable(data, ev)) {
        if (data->mode == mode) return data;
        s_object *h = New_vector(ev);
        copy_header(h, data);
        h->Type = S_TYPE_OBJECT;
        h->mode = static_cast<int32_t>(mode);
        h->Class = token_class(mode, ev);
        long slots = static_cast<long>(data->nalloc) * (from / to);
        h->nalloc = slots > INT32_MAX ? INT32_MAX : static_cast<int32_t>(slots);
        return h;
    }
    // Uncleared: the kernel or the missing-value fill writes every element.
    s_object *v = alcvec_u(mode, data->length, ev);
    if (data->name && *data->name) v->name = make_name(data->name, ev)->value.Char;
    return v;
}

s_object *op_result_structure(s_object *templ, long mode, long length, s_object **data_out,
                              evaluator_record *ev) {
    long nc = templ->length > 0 ? templ->length : 1;
    s_object *r = alcvec(S_MODE_STRUCTURE, nc, ev);
    r->Class = templ->Class;
    bool own = op_reusable(templ, ev);
    s_object *c0 = first_component(templ);
    s_object *data;
    if (own && c0 && c0->length == length) {
        data = op_result_vector(c0, mode, 0, ev);
    } else {
        data = alcvec_u(mode, length, ev);
        data->name = make_name(".Data", ev)->value.Char;
    }
    r->value.tree[0] = data;
    for (long i = 1; i < templ->length; i++) {
        s_object *c = templ->value.tree[i];
        r->value.tree[i] = own ? c : shared_component(c, ev);
    }
    *data_out = data;
    return r;
}

s_object *op_copy_for_change(s_object *x, evaluator_record *ev) {
    s_object *c0 = x->mode == S_MODE_STRUCTURE ? first_component(x) : nullptr;
    if (!c0 || !(c0->mode == S_MODE_LGL || c0->mode == S_MODE_INT || c0->mode == S_MODE_REAL ||
                 c0->mode == S_MODE_DOUBLE || c0->mode == S_MODE_COMPLEX))
        return copy_data(x, nullptr, ev);
    s_object *data = nullptr;
    s_object *r = op_result_structure(x, c0->mode, c0->length, &data, ev);
    if (c0->length > 0)
        std::memcpy(data->value.Ptr, c0->value.Ptr,
                    static_cast<size_t>(c0->length) * static_cast<size_t>(mode_size(c0->mode)));
    return r;
}

s_object *op_like_structure(s_object *first, s_object *second, long mode, s_object **data_out,
                            evaluator_record *ev) {
    s_object *t = first;
    if (old_attr_union_flag && first->frame && !second->frame) t = second;
    bool own = op_reusable(t, ev);
    class_record *cl = t->Class;
    s_object *r = alcvec(S_MODE_STRUCTURE, t->length > 0 ? t->length : 1, ev);
    r->Class = cl;
    s_object *c0 = first_component(t);
    s_object *data = c0 ? op_result_vector(c0, mode, !own, ev) : alcvec(mode, 0, ev);
    r->value.tree[0] = data;
    for (long i = 1; i < t->length && i < r->length; i++) {
        s_object *c = t->value.tree[i];
        r->value.tree[i] = own ? c : shared_component(c, ev);
    }
    *data_out = data;
    return r;
}

s_object *op_union_structure(s_object *first, s_object *second, long mode,
                             s_object **data_out, evaluator_record *ev) {
    class_record *c1 = first->Class, *c2 = second->Class;
    // Two different classes merge only through is-relations whose path
    // records show no coercion and the data at offset 0; until those
    // records can be read here, such operands keep the first one's shape.
    class_record *cl = nullptr;
    if (c1 == c2 && c1 && !c1->is_virtual && c1->prototype) cl = c1;
    if (!cl) return op_like_structure(first, second, mode, data_out, ev);

    s_object *r = alcvec(S_MODE_STRUCTURE, first->length > 0 ? first->length : 1, ev);
    r->Class = cl;
    bool own1 = op_reusable(first, ev), own2 = op_reusable(second, ev);
    s_object *d1 = first_component(first), *d2 = first_component(second);
    s_object *data;
    if (!own1 && d2)
        data = op_result_vector(d2, mode, !own2, ev);
    else
        data = op_result_vector(d1, mode, !own1, ev);
    r->value.tree[0] = data;
    for (long i = 1; i < r->length; i++) {
        s_object *s1 = i < first->length ? first->value.tree[i] : nullptr;
        s_object *s2 = i < second->length ? second->value.tree[i] : nullptr;
        long l1 = s1 ? s1->length : 0, l2 = s2 ? s2->length : 0;
        if (s1 && l1 >= l2 && l1 > 0)
            r->value.tree[i] = own1 ? s1 : shared_component(s1, ev);
        else if (s2 && l2 > 0)
            r->value.tree[i] = own2 ? s2 : shared_component(s2, ev);
    }
    *data_out = data;
    return r;
}

// ---- the binary engine -------------------------------------------------------------

s_object *do_binary_op(s_object *call, s_object *arglist, evaluator_record *ev) {
    const int code = static_cast<int>(ev->internal_index);
    s_object *x = arglist->value.tree[0], *y = arglist->value.tree[1];
    const bool checking = s_check_on(ev);
    if (checking) {
        if (const char *f = check_object(x, ev)) s_error(ev, "Bad object in first operand: %s", f);
        if (const char *f = check_object(y, ev)) s_error(ev, "Bad object in second operand: %s", f);
    }
    if (code == 0 || code == 16 || code == OP_NOT)
        s_error(ev, "Internal error: bad code for operator (%d)", code);
    if (!checking)
        if (s_object *r = scalar_op(code, x, y, ev)) return r;

    x = drop_label(x, ev);
    y = drop_label(y, ev);
    s_object *dx = absent(x) ? nullptr : op_data_part(x, ev);
    s_object *dy = absent(y) ? nullptr : op_data_part(y, ev);
    if (absent(dx)) s_error(ev, "Missing first operand");
    if (absent(dy)) s_error(ev, "Missing second operand");
    // An object that merely contains its data is replaced by the data.
    if (!is_structure(x)) x = dx;
    if (!is_structure(y)) y = dy;

    const long m1 = dx->mode, m2 = dy->mode;
    const bool arith = op_is_arithmetic(code);
    if (arith) {
        if (!mode_is_atomic(m1) || m1 == S_MODE_CHAR) s_error(ev, "Non-numeric first operand");
        if (!mode_is_atomic(m2) || m2 == S_MODE_CHAR) s_error(ev, "Non-numeric second operand");
    }
    long mode;
    if (code == OP_OR || code == OP_AND) {
        mode = S_MODE_LGL;
    } else {
        mode = coerce_to(m1, m2, ev);
        if (mode == TOK_UNKNOWN) s_error(ev, "Invalid mode for operand");
    }
    if (arith && mode == S_MODE_LGL) mode = S_MODE_INT;
    if ((code == OP_POWER || code == OP_DIV) && mode == S_MODE_INT) mode = S_MODE_DOUBLE;
    if (code == OP_MOD && mode == S_MODE_COMPLEX) s_error(ev, "Modulo not defined for complex numbers");
    if (mode == S_MODE_RAW) return S_raw_ops(call, arglist, ev);
    check_kernel_mode(code, mode, ev);

    // A coercion may overwrite an operand in place only when it and its
    // data are private temporaries.
    if (dx->mode != mode)
        x = coeves(x, mode, 0, !(op_reusable(x, ev) && op_reusable(dx, ev)), &dx, ev);
    if (dy->mode != mode)
        y = coeves(y, mode, 0, !(op_reusable(y, ev) && op_reusable(dy, ev)), &dy, ev);

    const long L1 = dx->length, L2 = dy->length;
    const int s = is_structure(x) + is_structure(y);
    if (s < 2 && L1 >= 1 && L2 >= 1) {
        long longer = L1 > L2 ? L1 : L2, shorter = L1 > L2 ? L2 : L1;
        if (longer % shorter != 0)
            s_error(ev, "length of longer operand (%ld) should be a multiple of length of shorter (%ld)",
                    longer, shorter);
    }

    long rmode;
    if (arith)
        rmode = mode;
    else if (code == OP_CMP3)
        rmode = cmp3_result_mode(mode, ev);
    else
        rmode = S_MODE_LGL;

    const bool empty = L1 < 1 || L2 < 1;
    long n = empty ? 0 : (L1 > L2 ? L1 : L2);
    long off1 = 0, off2 = 0;
    int overlap = 0;
    int templ = 0;  // 1 the first operand, 2 the second, 0 none
    s_object *result = nullptr, *rdata = nullptr;

    if (s == 1) {
        if (is_structure(x) && (L1 < 1 || (L2 >= 1 && L1 >= L2)))
            templ = 1;
        else if (is_structure(y) && (L2 < 1 || (L1 >= 1 && L2 >= L1)))
            templ = 2;
        if (templ) result = op_result_structure(templ == 1 ? x : y, rmode, n, &rdata, ev);
    } else if (s == 2) {
        s_object *dim1 = get_dim(x), *dim2 = get_dim(y);
        if (has_dim(dim1) && has_dim(dim2) && !same_dim(dim1, dim2))
            s_error(ev, "Dimension attributes do not match");
        double t1[3], t2[3];
        if (tsp_of(x, t1, ev) && tsp_of(y, t2, ev)) {
            double start = 0, end = 0, frequency = 0;
            overlap = ts_overlap(t1, t2, &start, &end, &frequency, &off1, &off2);
            // Windows that disagree with the data lengths cannot be aligned.
            if (overlap == 0 || (!empty && (off1 >= L1 || off2 >= L2 || off1 < 0 || off2 < 0)))
                s_error(ev, "Incompatible time series");
            if (overlap == 1) {
                templ = 2;
                n = L2;
                result = op_result_structure(y, rmode, n, &rdata, ev);
            } else if (overlap == 2) {
                templ = 1;
                n = L1;
                result = op_result_structure(x, rmode, n, &rdata, ev);
            } else if (overlap == 3) {
                double L = std::trunc((end - start) * frequency + 1.01);
                if (!(L >= 0 && L <= 2147483647.0)) s_error(ev, "Incompatible time series");
                result = alctss(alcvec_u(rmode, static_cast<long>(L), ev), start, end, frequency, ev);
                rdata = first_component(result);
            }
        }
        if (!result) {
            if (L1 == L2) {
                result = op_union_structure(x, y, rmode, &rdata, ev);
            } else {
                templ = L1 > L2 ? 1 : 2;
                result = op_result_structure(templ == 1 ? x : y, rmode, n, &rdata, ev);
            }
        }
        n = rdata->length;
    }
    if (!result) {
        if (empty) {
            result = rdata = alcvec(rmode, 0, ev);
        } else {
            templ = L1 > L2 ? 1 : 2;
            s_object *t = templ == 1 ? x : y;
            rdata = result = op_result_vector(templ == 1 ? dx : dy, rmode, !op_reusable(t, ev), ev);
        }
    }

    if (empty) {
        if (n > 0) na_fill(rdata, 0, ev);
        return result;
    }
    long shorter = L1 < L2 ? L1 : L2;
    if (n % shorter != 0 && overlap == 0)
        s_warning_call(call, ev, "Length of longer object is not a multiple of the length of the shorter object");

    op_operand a{dx->value.Ptr, L1, off1}, b{dy->value.Ptr, L2, off2};
    run_kernel(code, mode, rdata->value.Ptr, a, b, n, ev);

    // The operand that was not the template goes now, unless it is the
    // template itself (one temporary passed twice) or holds the result.
    if (templ) {
        s_object *other = templ == 1 ? y : x, *kept = templ == 1 ? x : y;
        s_object *other_data = templ == 1 ? dy : dx;
        if (other != kept && other != result && other_data->value.Ptr != rdata->value.Ptr)
            release_temporary(other, ev);
    }
    if (checking)
        if (const char *f = check_object(result, ev)) s_error(ev, "Bad object in result: %s", f);
    return result;
}

// ---- entry ---------------------------------------------------------------------------

extern "C" {

S_EXPORT s_object *S_do_op(s_object *call, s_object *arglist, evaluator_record *ev) {
    long code = ev->internal_index;
    if (code < 0 || code > OP_CMP3)
        s_error(ev, "Internal error: bad code for operator (%d)", static_cast<int>(code));
    na_generated() = 0;
    inf_generated() = 0;
    if (!arglist || arglist->length < 1) s_error(ev, "Missing first operand");
    bool binary = arglist->length >= 2 && !absent(arglist->value.tree[1]);
    s_object *result = binary ? do_binary_op(call, arglist, ev) : do_unary_op(call, arglist, ev);
    if (na_generated()) s_warning_call(call, ev, "NAs generated");
    if (inf_generated()) s_warning_call(call, ev, "Infs generated");
    return result;
}

S_EXPORT s_object *do_op(s_object *call, s_object *arglist, evaluator_record *ev) {
    S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
    if (out) S_newio_fprintf(out, "do_op called!\n");
    if (std::getenv("DEBUG_DO_OP") && ev->calls) DP(ev->calls);
    return S_do_op(call, arglist, ev);
}

S_EXPORT void s_set_old_attr_union_flag(int32_t *value) {
    int32_t previous = old_attr_union_flag;
    if (*value >= 0) old_attr_union_flag = *value;
    *value = previous;
}

}  // extern "C"
