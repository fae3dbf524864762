// The elementary numerical kernels: what the rest of the engine sees of
// src/numerical/elementary/.  The element kernels the operators share (the
// operation codes, operands as the kernels read them: recycled runs,
// alias-safe loads and stores; the comparison and the inline scalar kernel,
// and the overwriting test of an operand), the real and complex log-gamma
// and gamma with the decimal digit conversion of the significant-digit
// rounding, and the machine constants of 32-bit integers and IEEE single and
// double arithmetic for numerical code with the by-reference convention.
// The record that keeps the sign of gamma is the folder's types header,
// elementary_state.h.
#pragma once

#include <S.h>

#include <cstdint>
#include <cstring>

struct engine_record;
struct evaluator_record;

// ---- Operator kernels: codes, operands, loads and stores
// Operation codes (the .Internal index of S_do_op).
enum op_code : int {
    OP_POWER = 1,   // ^
    OP_INTDIV = 2,  // %/%
    OP_MOD = 3,     // %%
    OP_MUL = 4,     // *
    OP_ADD = 5,     // +
    OP_SUB = 6,     // -
    OP_DIV = 7,     // /
    OP_OR = 8,      // |
    OP_AND = 9,     // &
    OP_NE = 10,     // !=
    OP_LT = 11,     // <
    OP_LE = 12,     // <=
    OP_EQ = 13,     // ==
    OP_GT = 14,     // >
    OP_GE = 15,     // >=
    OP_NOT = 17,    // !
    OP_CMP3 = 18,   // three-way compare; sign with one operand
};
inline bool op_is_arithmetic(int code) { return code <= OP_DIV; }

// An object whose values may be overwritten: unbound, unshared, not mapped.
bool op_reusable(const s_object *object, evaluator_record *ev);

// ---- operands as the kernels read them -------------------------------------

// Elements offset .. length-1 are read, then again from offset (recycling).
struct op_operand {
    const void *data;  // first element of the data part
    long length;       // elements in the data part
    long offset;       // first element read; below length
};

// Splits result elements 0 .. n-1 into runs in which no operand wraps and
// calls run(i, ja, jb, m, a_scalar, b_scalar) for result elements i .. i+m-1,
// reading a from element ja and b from jb.  An operand with a single
// element to read is passed as scalar and never ends a run.
template <typename Run>
inline void op_runs(long n, const op_operand &a, const op_operand &b, Run &&run) {
    const bool sa = a.length - a.offset == 1, sb = b.length - b.offset == 1;
    long ja = a.offset, jb = b.offset;
    for (long i = 0; i < n;) {
        long m = n - i;
        if (!sa && a.length - ja < m) m = a.length - ja;
        if (!sb && b.length - jb < m) m = b.length - jb;
        run(i, ja, jb, m, sa, sb);
        i += m;
        if (!sa && (ja += m) == a.length) ja = a.offset;
        if (!sb && (jb += m) == b.length) jb = b.offset;
    }
}

// Element access by memcpy: the result may share storage with an operand
// of another element type, so every load and store is alias-safe.
template <typename T>
inline T op_load(const void *base, long i) {
    T v;
    std::memcpy(&v, static_cast<const char *>(base) + i * static_cast<long>(sizeof(T)), sizeof v);
    return v;
}
template <typename T>
inline void op_store(void *base, long i, T v) {
    std::memcpy(static_cast<char *>(base) + i * static_cast<long>(sizeof(T)), &v, sizeof v);
}

// The truth of a comparison code on two operands without missing values.
template <typename T>
[[gnu::always_inline]] inline int32_t scalar_compared(int code, T x, T y) {
    switch (code) {
    case OP_NE: return x != y;
    case OP_LT: return x < y;
    case OP_LE: return x <= y;
    case OP_EQ: return x == y;
    case OP_GT: return x > y;
    default: return x >= y;  // OP_GE
    }
}

// The part of scalar_op_run done inline: operands (of the mode
// scalar_op_mode accepted) without missing values whose result is an
// ordinary number, which the kernels give that very number.  False, with
// nothing stored, for the kernels to do (a missing value, an overflow, a
// NaN made).
[[gnu::always_inline]] inline bool scalar_op_quick(int code, long mode, void *result, const void *x,
                                                   const void *y) {
    if (mode == S_MODE_INT) {
        const int32_t a = op_load<int32_t>(x, 0), b = op_load<int32_t>(y, 0);
        constexpr auto na = static_cast<int32_t>(S_NA_WORD);
        if (a == na || b == na) return false;
        if (code >= OP_NE && code <= OP_GE) {
            op_store<int32_t>(result, 0, scalar_compared(code, a, b));
            return true;
        }
        int64_t v;
        switch (code) {
        case OP_ADD: v = int64_t{a} + b; break;
        case OP_SUB: v = int64_t{a} - b; break;
        case OP_MUL: v = int64_t{a} * b; break;
        default: return false;
        }
        if (v < -INT32_MAX || v > INT32_MAX || v == na) return false;  // the NA word is made NA
        op_store<int32_t>(result, 0, static_cast<int32_t>(v));
        return true;
    }
    if (mode != S_MODE_DOUBLE) return false;
    const double a = op_load<double>(x, 0), b = op_load<double>(y, 0);
    if (a != a || b != b) return false;  // an NA or a NaN
    if (code >= OP_NE && code <= OP_GE) {
        op_store<int32_t>(result, 0, scalar_compared(code, a, b));
        return true;
    }
    double v;
    switch (code) {
    case OP_ADD: v = a + b; break;
    case OP_SUB: v = a - b; break;
    case OP_MUL: v = a * b; break;
    case OP_DIV: v = a / b; break;
    default: return false;
    }
    if (v != v) return false;
    op_store<double>(result, 0, v);
    return true;
}

// Applies f(result, i, x, y) to every result element i, x and y being the
// operand elements it reads (T is the operands' element type).
template <typename T, typename F>
inline void op_apply(long n, const op_operand &a, const op_operand &b, F &&f) {
    if (n == 1) {  // the operands of scalar code
        f(0, op_load<T>(a.data, a.offset), op_load<T>(b.data, b.offset));
        return;
    }
    op_runs(n, a, b, [&](long i, long ja, long jb, long m, bool sa, bool sb) {
        const void *pa = a.data, *pb = b.data;
        if (sa && sb) {
            T x = op_load<T>(pa, ja), y = op_load<T>(pb, jb);
            for (long k = 0; k < m; k++) f(i + k, x, y);
        } else if (sa) {
            T x = op_load<T>(pa, ja);
            for (long k = 0; k < m; k++) f(i + k, x, op_load<T>(pb, jb + k));
        } else if (sb) {
            T y = op_load<T>(pb, jb);
            for (long k = 0; k < m; k++) f(i + k, op_load<T>(pa, ja + k), y);
        } else {
            for (long k = 0; k < m; k++) f(i + k, op_load<T>(pa, ja + k), op_load<T>(pb, jb + k));
        }
    });
}

// ---- Log-gamma and gamma, and decimal digits (lgamma.cc)
extern "C" {
// log |gamma(x)|; sets elementary_st().gamma_sign to the sign of gamma there
// (1, or -1 where gamma < 0).  Poles (0 and the negative integers)
// and a NaN argument give the largest double.
S_EXPORT double S_lgamma(double x);
// S_lgamma for compiled code passing by reference.
S_EXPORT double vexallgamma_(double *x);
// Replace *z by log gamma(z) (imaginary part in (-pi, pi]) / by gamma(z).
S_EXPORT void cx_lgamma(s_complex *z);
S_EXPORT void cx_gamma(s_complex *z);

// The decimal digits of value rounded to ndigit significant digits (1 to
// 17), with the position of the decimal point and the sign flag: the ecvt
// contract.  The text lives in a buffer overwritten by the next call.
S_EXPORT char *S_ecvt(double value, int ndigit, int *decpt, int *sign);
}

// ---- Machine constants, missing-value constants and tests (machine.cc)
extern "C" {
S_EXPORT double r1mach_(const int32_t *i);
S_EXPORT double d1mach_(const int32_t *i);
S_EXPORT double D1MACH(const int32_t *i);
S_EXPORT void tmach_(const int32_t *i, double *x);
S_EXPORT double deps_();
S_EXPORT int32_t Largei_();
S_EXPORT double Precis_();
S_EXPORT int32_t Bigexp_();
S_EXPORT int32_t NACONS_();
S_EXPORT int32_t natst_(const int32_t *x);
S_EXPORT int32_t natsti_(const int32_t *x);
S_EXPORT int32_t chk2pr_(const int32_t *n);
}

// ---- State: the folder's record of one engine (elementary_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_elementary_state(engine_record &engine);
