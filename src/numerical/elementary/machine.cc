// Machine constants for numerical code: r1mach_/d1mach_ and their
// single-value companions, the integer NA word and its test, and chk2pr_,
// which says whether 2^n elements may be allocated under object.size.
#include "numerical/elementary/elementary.h"

#include <bit>
#include <cmath>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"

namespace {

// The extremes are bit patterns so that no decimal conversion can round them.
constexpr double d1mach_table[5] = {
    std::bit_cast<double>(uint64_t{0x0010000000000000}),  // 2^-1022
    std::bit_cast<double>(uint64_t{0x7FEFFFFFFFFFFFFF}),  // largest
    std::bit_cast<double>(uint64_t{0x3CA0000000000000}),  // 2^-53
    std::bit_cast<double>(uint64_t{0x3CB0000000000000}),  // 2^-52
    std::bit_cast<double>(uint64_t{0x3FD34413509F79FF}),  // log10(2)
};

}  // namespace

extern "C" {

double r1mach_(const int32_t *i) {
    static const double table[5] = {
        1.1754943508222875e-38,  // 2^-126
        3.4028234663852886e+38,  // (2 - 2^-23) 2^127
        1.1920928955078125e-07,  // 2^-23
        2.384185791015625e-07,   // 2^-22
        0.30103,
    };
    if (*i < 1 || *i > 5) s_error(S_evaluator, "Invalid index (%ld) to Version 2 R1mach", long{*i});
    return table[*i - 1];
}

double d1mach_(const int32_t *i) {
    if (*i < 1 || *i > 5) s_error(S_evaluator, "Invalid argument to d1mach()");
    return d1mach_table[*i - 1];
}

double D1MACH(const int32_t *i) { return d1mach_(i); }

void tmach_(const int32_t *i, double *x) { *x = *i > 5 ? 0.0 : d1mach_(i); }

double deps_() { return 0x1p-52; }
int32_t Largei_() { return 2147483647; }
double Precis_() { return 0x1p-23; }
int32_t Bigexp_() { return 128; }

int32_t NACONS_() {
    int32_t na = 0;
    set_na3(&na, S_MODE_INT, 1, S_evaluator);
    return na;
}

int32_t natst_(const int32_t *x) { return test_na(x, S_MODE_INT, S_evaluator) == NA_CODE_NA ? 1 : 0; }
int32_t natsti_(const int32_t *x) { return natst_(x); }

int32_t chk2pr_(const int32_t *n) {
    static const double limit = std::log(2147483647.0) / std::log(2.0);
    evaluator_record *ev = S_evaluator;
    double x = *n;
    if (x < 0) s_error(ev, "not meaningful to allocate 2^(-n) elements (n == %ld)", long{*n});
    if (x >= limit) s_error(ev, " 2^n not representable (n == %ld)", long{*n});
    double p = std::exp2(x);
    long max_size = s_object_size(ev);
    if (p > static_cast<double>(max_size))
        s_error(ev, " 2^n (%ld, n == %ld) larger than max. object size (%ld)", static_cast<long>(p),
                long{*n}, max_size);
    return 0;
}

}  // extern "C"
