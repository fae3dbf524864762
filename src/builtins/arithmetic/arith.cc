// Arithmetic kernels: one pass over the result per operator and mode, with
// the missing-value decision before the arithmetic.  Integer results
// outside -2147483647 .. 2147483647 become NA, with the operator's warning.
//
// For + - * / on reals the arithmetic runs first and the operands are
// classified only when the result is a NaN, which every NA or NaN operand
// makes it: one test per element in the common case.
#include "builtins/arithmetic/arith.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "builtins/arithmetic/na.h"
#include "builtins/arithmetic/power.h"
#include "core/core.h"

namespace {

constexpr int32_t kNaInt = static_cast<int32_t>(S_NA_WORD);

inline int32_t int_or_na(int64_t v) {
    return v >= -INT32_MAX && v <= INT32_MAX ? static_cast<int32_t>(v) : kNaInt;
}

// ---- integer ---------------------------------------------------------------

// An NA made from two non-NA operands (an overflow, or a result that is the
// NA word itself) is counted; one "NAs generated" follows the whole call.
template <typename Op>
void int_loop(int32_t *r, const op_operand &a, const op_operand &b, long n, Op op) {
    long made = 0;
    op_apply<int32_t>(n, a, b, [&](long i, int32_t x, int32_t y) {
        int32_t v = kNaInt;
        if (x != kNaInt && y != kNaInt) {
            v = op(x, y);
            made += v == kNaInt;
        }
        op_store<int32_t>(r, i, v);
    });
    if (made) na_generated() = 1;
}

void int_kernel(int code, int32_t *r, const op_operand &a, const op_operand &b, long n,
                evaluator_record *ev) {
    switch (code) {
    case OP_ADD:
        int_loop(r, a, b, n, [](int32_t x, int32_t y) { return int_or_na(int64_t{x} + y); });
        return;
    case OP_SUB:
        int_loop(r, a, b, n, [](int32_t x, int32_t y) { return int_or_na(int64_t{x} - y); });
        return;
    case OP_MUL:
        int_loop(r, a, b, n, [](int32_t x, int32_t y) { return int_or_na(int64_t{x} * y); });
        return;
    case OP_INTDIV:
        int_loop(r, a, b, n, [](int32_t x, int32_t y) {
            if (y == 0) return int32_t{0};
            return int_or_na((int64_t{x} - int_mod(x, y)) / y);  // exact division
        });
        return;
    case OP_MOD:
        int_loop(r, a, b, n, [](int32_t x, int32_t y) { return int_mod(x, y); });
        return;
    default: op_mode_error(code, ev);
    }
}

// ---- single and double -------------------------------------------------------

inline int na_code(float x) { return kernel_na_code_single(&x); }
inline int na_code(double x) { return kernel_na_code_double(&x); }

// The missing value of operands x and y, NA when either is NA, else NaN.
template <typename T>
inline T missing_of(int code, evaluator_record *ev) {
    T v;
    set_na3(&v, sizeof(T) == sizeof(float) ? S_MODE_REAL : S_MODE_DOUBLE, code, ev);
    return v;
}

// + - * /: the result of a NaN operand is a NaN, so only NaN results are
// looked at again.  Singles compute in double and round when stored.
template <typename T, typename Op>
void real_fast_loop(T *r, const op_operand &a, const op_operand &b, long n, Op op,
                    evaluator_record *ev) {
    op_apply<T>(n, a, b, [&](long i, T x, T y) {
        T v = static_cast<T>(op(static_cast<double>(x), static_cast<double>(y)));
        if (__builtin_expect(v != v, 0)) {
            int code = na_code(x) | na_code(y);
            if (code) v = missing_of<T>(code, ev);
        }
        op_store<T>(r, i, v);
    });
}

// The other operators test the operands first.
template <typename T, typename Op>
void real_loop(T *r, const op_operand &a, const op_operand &b, long n, Op op,
               evaluator_record *ev) {
    op_apply<T>(n, a, b, [&](long i, T x, T y) {
        int code = na_code(x) | na_code(y);
        op_store<T>(r, i, code ? missing_of<T>(code, ev) : op(x, y));
    });
}

template <typename T>
void real_kernel(int code, T *r, const op_operand &a, const op_operand &b, long n,
                 evaluator_record *ev) {
    switch (code) {
    case OP_ADD: real_fast_loop(r, a, b, n, [](double x, double y) { return x + y; }, ev); return;
    case OP_SUB: real_fast_loop(r, a, b, n, [](double x, double y) { return x - y; }, ev); return;
    case OP_MUL: real_fast_loop(r, a, b, n, [](double x, double y) { return x * y; }, ev); return;
    case OP_DIV: real_fast_loop(r, a, b, n, [](double x, double y) { return x / y; }, ev); return;
    case OP_INTDIV:
        real_loop(r, a, b, n, [](T x, T y) {
            double q = y == 0 ? 0.0 : std::floor(static_cast<double>(x) / y);
            return static_cast<T>(q);
        }, ev);
        return;
    case OP_MOD:
        real_loop(r, a, b, n, [](T x, T y) {
            double dx = x, dy = y;
            return static_cast<T>(dy == 0 ? dx : dx - std::floor(dx / dy) * dy);
        }, ev);
        return;
    case OP_POWER:
        real_loop(r, a, b, n, [&](T x, T y) {
            int32_t flag;
            double v = math_pow(x, y, &flag);
            if (flag) return missing_of<T>(flag, ev);
            return static_cast<T>(v);
        }, ev);
        return;
    default: op_mode_error(code, ev);
    }
}

// ---- complex -------------------------------------------------------------------

inline bool part_nan(double v) { return v != v; }

// 0 when neither part is a NaN, else the element's test_na code.
inline int cx_code(const s_complex &z, evaluator_record *ev) {
    if (!part_nan(z.re) && !part_nan(z.im)) return 0;
    return test_na(&z, S_MODE_COMPLEX, ev);
}

template <typename Op>
void cx_loop(s_complex *r, const op_operand &a, const op_operand &b, long n, Op op,
             evaluator_record *ev) {
    op_apply<s_complex>(n, a, b, [&](long i, s_complex x, s_complex y) {
        s_complex v;
        int code = cx_code(x, ev) | cx_code(y, ev);
        if (code)
            set_na3(&v, S_MODE_COMPLEX, code, ev);
        else
            v = op(x, y);  // both parts computed before the store
        op_store<s_complex>(r, i, v);
    });
}

void cx_kernel(int code, s_complex *r, const op_operand &a, const op_operand &b, long n,
               evaluator_record *ev) {
    switch (code) {
    case OP_ADD:
        cx_loop(r, a, b, n, [](s_complex x, s_complex y) {
            return s_complex{x.re + y.re, x.im + y.im};
        }, ev);
        return;
    case OP_SUB:
        cx_loop(r, a, b, n, [](s_complex x, s_complex y) {
            return s_complex{x.re - y.re, x.im - y.im};
        }, ev);
        return;
    case OP_MUL:
        cx_loop(r, a, b, n, [](s_complex x, s_complex y) {
            return s_complex{x.re * y.re - x.im * y.im, x.im * y.re + x.re * y.im};
        }, ev);
        return;
    case OP_DIV:
        cx_loop(r, a, b, n, [](s_complex x, s_complex y) {
            s_complex v;
            if (y.re != 0) {
                double t = y.im / y.re;
                v.re = (x.re + x.im * t) / (y.re + y.im * t);
            } else {
                v.re = x.im / y.im;
            }
            if (y.im != 0) {
                double t = y.re / y.im;
                v.im = (x.im * t - x.re) / (y.im + y.re * t);
            } else {
                v.im = x.im / y.re;
            }
            return v;
        }, ev);
        return;
    case OP_POWER:
        op_apply<s_complex>(n, a, b, [&](long i, s_complex x, s_complex y) {
            s_complex v;
            if (part_nan(x.re) || part_nan(x.im) || part_nan(y.re) || part_nan(y.im))
                set_na3(&v, S_MODE_COMPLEX, NA_CODE_NA, ev);
            else
                cx_pow(&v, &x, &y, ev);
            op_store<s_complex>(r, i, v);
        });
        return;
    default: op_mode_error(code, ev);
    }
}


// The operation's word in messages ("add", "power" ...).
const char *arith_op_word(int code) {
    switch (code) {
    case OP_ADD: return "add";
    case OP_SUB: return "subtract";
    case OP_MUL: return "multiply";
    case OP_DIV: return "divide";
    case OP_MOD: return "mod";
    case OP_POWER: return "power";
    case OP_INTDIV: return "integer divide";
    default: return "arithmetic";
    }
}

}  // namespace

void op_mode_error(int code, evaluator_record *ev) {
    s_error(ev, "Invalid mode in %s operation", arith_op_word(code));
}

void arith_kernel(int code, long mode, void *result, const op_operand &a, const op_operand &b,
                  long n, evaluator_record *ev) {
    switch (mode) {
    case S_MODE_INT: int_kernel(code, static_cast<int32_t *>(result), a, b, n, ev); return;
    case S_MODE_REAL:
        real_kernel<float>(code, static_cast<float *>(result), a, b, n, ev);
        return;
    case S_MODE_DOUBLE:
        real_kernel<double>(code, static_cast<double *>(result), a, b, n, ev);
        return;
    case S_MODE_COMPLEX: cx_kernel(code, static_cast<s_complex *>(result), a, b, n, ev); return;
    default: op_mode_error(code, ev);
    }
}
