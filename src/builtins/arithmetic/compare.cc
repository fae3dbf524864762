// Comparison and logical kernels, the three-way compare and the unary
// operators.  Character data orders by the locale's collation; complex data
// by the real parts, then the imaginary parts.
#include "builtins/arithmetic/compare.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "builtins/arithmetic/na.h"
#include "builtins/arithmetic/ops.h"
#include "classes/classes.h"
#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// The missing value of logical and integer elements. As an int32_t it would compare like any other
// number, so the code below tests for it before ordering or negating an element.
constexpr int32_t kNaInt = static_cast<int32_t>(S_NA_WORD);

// Zero means the value is present. The codes of two operands can be OR-ed, and the overloads let
// one template serve float and double.
inline int na_code(float x) { return kernel_na_code_single(&x); }
inline int na_code(double x) { return kernel_na_code_double(&x); }
inline bool cx_missing(const s_complex &z) { return z.re != z.re || z.im != z.im; }

// -1, 0 or 1; the operands hold no NaN.
inline int complex_order(const s_complex &x, const s_complex &y) {
    // Imaginary parts count only when the real parts tie: 1+9i sorts before 2+0i, but after 1+2i.
    // A NaN would fail all four tests and come out as equal, which is why callers test cx_missing
    // first.
    if (x.re > y.re) return 1;
    if (x.re < y.re) return -1;
    if (x.im > y.im) return 1;
    if (x.im < y.im) return -1;
    return 0;
}

inline int collate(const char *x, const char *y) {
    // strcoll may not be given a null pointer, so a literal takes its place. Only the sign of the
    // result has a meaning; its size is up to the C library.
    return std::strcoll(x ? x : "", y ? y : "");
}

// Compares instead of subtracting, since x - y can overflow for integers far apart. An unordered
// pair gives 0, so NaN has to be filtered out beforehand.
template <typename T>
inline int order(T x, T y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The truth of `code` for an ordering result c (-1, 0, 1).
inline int32_t holds(int code, int c) {
    // Only the sign of c is examined, so a raw collate result such as -7 works as well as -1.
    switch (code) {
    case OP_NE: return c != 0;
    case OP_LT: return c < 0;
    case OP_LE: return c <= 0;
    case OP_EQ: return c == 0;
    case OP_GT: return c > 0;
    default: return c >= 0;  // OP_GE
    }
}

const char *compare_word(int code) {
    switch (code) {
    case OP_NE: return "!=";
    case OP_LT: return "<";
    case OP_LE: return "<=";
    case OP_EQ: return "==";
    case OP_GT: return ">";
    default: return ">=";
    }
}

// Missing values are settled before cmp's result is used, because comparing a NaN would give 0, or
// 1 for !=, instead of NA.
template <typename T, typename Cmp>
void real_compare(int32_t *r, const op_operand &a, const op_operand &b, long n, Cmp cmp) {
    op_apply<T>(n, a, b, [&](long i, T x, T y) {
        op_store<int32_t>(r, i, (na_code(x) | na_code(y)) ? kNaInt : cmp(x, y));
    });
}

template <typename T>
void real_compare_code(int code, int32_t *r, const op_operand &a, const op_operand &b, long n) {
    switch (code) {
    case OP_NE: real_compare<T>(r, a, b, n, [](T x, T y) { return int32_t{x != y}; }); return;
    case OP_LT: real_compare<T>(r, a, b, n, [](T x, T y) { return int32_t{x < y}; }); return;
    case OP_LE: real_compare<T>(r, a, b, n, [](T x, T y) { return int32_t{x <= y}; }); return;
    case OP_EQ: real_compare<T>(r, a, b, n, [](T x, T y) { return int32_t{x == y}; }); return;
    case OP_GT: real_compare<T>(r, a, b, n, [](T x, T y) { return int32_t{x > y}; }); return;
    default: real_compare<T>(r, a, b, n, [](T x, T y) { return int32_t{x >= y}; }); return;
    }
}

}  // namespace

// ---- two operands ---------------------------------------------------------------

void compare_kernel(int code, long mode, int32_t *r, const op_operand &a, const op_operand &b,
                    long n, evaluator_record *ev) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        op_apply<int32_t>(n, a, b, [&](long i, int32_t x, int32_t y) {
            op_store<int32_t>(r, i, (x == kNaInt || y == kNaInt) ? kNaInt : holds(code, order(x, y)));
        });
        return;
    case S_MODE_REAL: real_compare_code<float>(code, r, a, b, n); return;
    case S_MODE_DOUBLE: real_compare_code<double>(code, r, a, b, n); return;
    case S_MODE_COMPLEX:
        // Equality is tested on both parts directly, while the ordering operators go through
        // complex_order: 1+5i < 2+0i holds because the real parts decide.
        op_apply<s_complex>(n, a, b, [&](long i, s_complex x, s_complex y) {
            int32_t v;
            if (cx_missing(x) || cx_missing(y))
                v = kNaInt;
            else if (code == OP_EQ)
                v = x.re == y.re && x.im == y.im;
            else if (code == OP_NE)
                v = x.re != y.re || x.im != y.im;
            else
                v = holds(code, complex_order(x, y));
            op_store<int32_t>(r, i, v);
        });
        return;
    case S_MODE_CHAR:
        op_apply<const char *>(n, a, b, [&](long i, const char *x, const char *y) {
            // A missing string is recognised by its address, not its text, and must be caught
            // before collate would order it as ordinary characters.
            op_store<int32_t>(r, i, x == na_string || y == na_string ? kNaInt : holds(code, collate(x, y)));
        });
        return;
    default:
        s_error(ev, "%s operation on mode \"%s\" undefined", compare_word(code),
                token_name(mode, ev));
    }
}

void logical_kernel(int code, int32_t *r, const op_operand &a, const op_operand &b, long n) {
    // A TRUE on either side decides the result whatever the other side is: NA | 1 gives 1, while
    // NA | 0 and NA | NA give NA.
    if (code == OP_OR) {
        op_apply<int32_t>(n, a, b, [&](long i, int32_t x, int32_t y) {
            int32_t v;
            if (x == kNaInt)
                v = (y != kNaInt && y != 0) ? 1 : kNaInt;
            else if (y == kNaInt)
                v = x != 0 ? 1 : kNaInt;
            else
                v = (x != 0) | (y != 0);  // words other than 0 and 1 are TRUE too
            op_store<int32_t>(r, i, v);
        });
    } else {
        // Any code other than OP_OR is taken as &. Here a FALSE decides: NA & 0 gives 0, NA & 1
        // gives NA. Operands are reduced to truth values first, since 2 & 1 on the raw words would
        // be 0 although both are TRUE.
        op_apply<int32_t>(n, a, b, [&](long i, int32_t x, int32_t y) {
            int32_t v;
            if (x == kNaInt)
                v = y == 0 ? 0 : kNaInt;
            else if (y == kNaInt)
                v = x == 0 ? 0 : kNaInt;
            else
                v = (x != 0) & (y != 0);
            op_store<int32_t>(r, i, v);
        });
    }
}

// Must agree with what cmp3_kernel writes: the real modes store their own type, complex and
// character modes store int32_t. The error call must not return, as no value follows it.
long cmp3_result_mode(long mode, evaluator_record *ev) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE: return mode;
    case S_MODE_CHAR:
    case S_MODE_COMPLEX: return S_MODE_INT;
    default: s_error(ev, "comparison operation on mode \"%s\" undefined", token_name(mode, ev));
    }
}

namespace {

template <typename T>
void real_cmp3(T *r, const op_operand &a, const op_operand &b, long n, long mode,
               evaluator_record *ev) {
    op_apply<T>(n, a, b, [&](long i, T x, T y) {
        // OR-ing the codes lets set_na3 see the kinds of missing value found in both operands.
        int code = na_code(x) | na_code(y);
        T v;
        if (code)
            set_na3(&v, static_cast<int>(mode), code, ev);
        else
            v = static_cast<T>(order(x, y));
        op_store<T>(r, i, v);
    });
}

}  // namespace

void cmp3_kernel(long mode, void *result, const op_operand &a, const op_operand &b, long n,
                 evaluator_record *ev) {
    int32_t *r = static_cast<int32_t *>(result);
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        op_apply<int32_t>(n, a, b, [&](long i, int32_t x, int32_t y) {
            op_store<int32_t>(r, i, (x == kNaInt || y == kNaInt) ? kNaInt : order(x, y));
        });
        return;
    case S_MODE_REAL: real_cmp3(static_cast<float *>(result), a, b, n, mode, ev); return;
    case S_MODE_DOUBLE: real_cmp3(static_cast<double *>(result), a, b, n, mode, ev); return;
    case S_MODE_COMPLEX:
        op_apply<s_complex>(n, a, b, [&](long i, s_complex x, s_complex y) {
            op_store<int32_t>(r, i, (cx_missing(x) || cx_missing(y)) ? kNaInt : complex_order(x, y));
        });
        return;
    case S_MODE_CHAR:
        op_apply<const char *>(n, a, b, [&](long i, const char *x, const char *y) {
            // collate may return any magnitude, so order against 0 cuts it down: 12 becomes 1 and
            // -3 becomes -1.
            op_store<int32_t>(r, i, x == na_string || y == na_string ? kNaInt : order(collate(x, y), 0));
        });
        return;
    // Called for its error, so that the accepted modes and the message are kept in one place.
    default: cmp3_result_mode(mode, ev);
    }
}

// ---- one operand -------------------------------------------------------------------

namespace {

// Only the labels change, because logical and integer elements are read as the same 32-bit words
// in value.Long. Mode and class are set together so that they keep agreeing.
void to_integer(s_object *d, evaluator_record *ev) {
    d->mode = S_MODE_INT;
    d->Class = token_class(S_MODE_INT, ev);
}

void unary_minus(s_object *call, s_object *d, evaluator_record *ev) {
    long n = d->length;
    switch (d->mode) {
    case S_MODE_LGL: to_integer(d, ev); [[fallthrough]];
    case S_MODE_INT: {
        // Counts the elements that become NA here. Those already missing are skipped and so do not
        // raise the na_generated flag.
        long made = 0;
        for (long i = 0; i < n; i++) {
            int32_t v = d->value.Long[i];
            // -(-2^31) has no 32-bit value, and the negative of the NA word's
            // value is the NA word: NA, as integer overflow gives.
            if (v == kNaInt) continue;
            v = v == INT32_MIN ? kNaInt : -v;
            made += v == kNaInt;
            d->value.Long[i] = v;
        }
        if (made) na_generated() = 1;
        return;
    }
    // Missing elements are stepped over, since negating a NaN could change its sign bit.
    case S_MODE_REAL:
        for (long i = 0; i < n; i++)
            if (!na_code(d->value.Float[i])) d->value.Float[i] = -d->value.Float[i];
        return;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; i++)
            if (!na_code(d->value.Double[i])) d->value.Double[i] = -d->value.Double[i];
        return;
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; i++) {
            s_complex &z = d->value.Complex[i];
            if (!cx_missing(z)) z = {-z.re, -z.im};
        }
        return;
    default:
        s_error_call(call, ev, "Cannot do unary minus on data of mode %s", token_name(d->mode, ev));
    }
}

// Zeros are left untouched, so a negative zero keeps its sign. -2.5 becomes -1, and an infinity
// becomes 1 or -1.
template <typename T>
void real_sign(T *v, long n) {
    for (long i = 0; i < n; i++)
        if (!na_code(v[i]) && v[i] != 0) v[i] = v[i] < 0 ? T(-1) : T(1);
}

void unary_sign(s_object *call, s_object *d, evaluator_record *ev) {
    long n = d->length;
    switch (d->mode) {
    case S_MODE_LGL: to_integer(d, ev); [[fallthrough]];
    case S_MODE_INT:
        for (long i = 0; i < n; i++) {
            int32_t v = d->value.Long[i];
            if (v != kNaInt) d->value.Long[i] = order(v, 0);
        }
        return;
    case S_MODE_REAL: real_sign(d->value.Float, n); return;
    case S_MODE_DOUBLE: real_sign(d->value.Double, n); return;
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; i++) {
            s_complex &z = d->value.Complex[i];
            if (cx_missing(z)) continue;
            // The result lies on the unit circle in the direction of z: 3+4i becomes 0.6+0.8i. The
            // angle is taken before either part is overwritten. A part that is zero is kept, since
            // the cosine of a rounded pi/2 is not exactly 0.
            double t = std::atan2(z.im, z.re);
            if (z.re != 0) z.re = std::cos(t);
            if (z.im != 0) z.im = std::sin(t);
        }
        return;
    default:
        s_error_call(call, ev, "not defined on data of mode %s", token_name(d->mode, ev));
    }
}

}  // namespace

s_object *do_unary_op(s_object *call, s_object *arglist, evaluator_record *ev) {
    long code = ev->internal_index;
    s_object *x = arglist->value.tree[0];
    if (s_check_on(ev))
        if (const char *finding = check_object(x, ev)) s_error(ev, "Bad object in operand: %s", finding);
    // Guards the switch below, whose default branch takes whatever code is left to be sign.
    if (code != OP_ADD && code != OP_SUB && code != OP_NOT && code != OP_CMP3)
        s_error(ev, "System error: invalid unary operator");
    if (!x || x == S_void || x->mode == S_MODE_MISSING) s_error(ev, "Missing first operand");
    // The operators write into their operand's storage, so a value that may not be reused is
    // copied first.
    if (!op_reusable(x, ev)) x = op_copy_for_change(x, ev);
    s_object *d = nullptr;
    // When coeves sets d, the elements to change are there, while x stays the object to return;
    // otherwise x holds its own data. Only ! asks for a particular mode, logical.
    x = coeves(x, code == OP_NOT ? S_MODE_LGL : S_MODE_ANY, 0, 0, &d, ev);
    if (!d) d = x;
    switch (code) {
    case OP_ADD: break;
    case OP_SUB: unary_minus(call, d, ev); break;
    case OP_NOT:
        for (long i = 0; i < d->length; i++) {
            int32_t v = d->value.Long[i];
            if (v != kNaInt) d->value.Long[i] = v == 0;
        }
        break;
    default: unary_sign(call, d, ev); break;
    }
    if (s_check_on(ev))
        if (const char *finding = check_object(x, ev)) s_error(ev, "Bad object in result: %s", finding);
    return x;
}

extern "C" S_EXPORT int expr_cmp(const void *first, const void *second, evaluator_record *ev) {
    // The arguments point to object pointers, as a qsort-style callback receives array elements,
    // hence the extra dereference. For a non-atomic object Data_mode supplies the mode to report.
    auto mode_of = [ev](const void *p) {
        s_object *x = *static_cast<s_object *const *>(p);
        long m = x->mode;
        return mode_is_atomic(m) ? m : Data_mode(x, ev);
    };
    s_error(ev, "comparisons between modes \"%s\" and \"%s\" are undefined",
            token_name(mode_of(first), ev), token_name(mode_of(second), ev));
}
