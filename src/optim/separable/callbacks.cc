// The separable least-squares drivers with the caller's routines: the
// incidence matrix of which columns depend on which parameters becomes the
// derivative index, A, the derivative columns and the index are laid out in
// iv and v, and each request is answered by the basis or derivative routine.
#include <algorithm>

#include "optim/port/arrays.h"
#include "optim/port/port.h"
#include "optim/separable/separable.h"

namespace {

// The counts of a run, kept while it goes on (the drivers are not reentrant).
struct run_counts {
    int32_t ncol = 0, nder = 0;
};

// Works by reverse communication: separable sets iv(1) to 1 or 2 to ask for basis or derivative
// columns, the caller's routine fills them in v, and separable is called again until another code
// ends the loop. A fresh start (12 or 13) first sizes and lays out the storage; 3 to 11 and 14
// resume on the layout recorded in iv, so the caller must keep iv and v between calls.
void run(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha, const double *b,
         double *c, const double *y, separable_basis_routine basis,
         separable_basis_routine derivatives, const int32_t *incidence, const int32_t *ldi,
         int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
         double *dpass, void *fpass, run_counts &counts) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t regression = 1;
    auto separable = [&](double *a, double *da, const int32_t *index) {
        if (b)
            drnsgb_(a, alpha, b, c, da, index, iv_, l, &counts.ncol, n, liv, lv, n, &counts.nder,
                    p, v_, y);
        else
            drnsg_(a, alpha, c, da, index, iv_, l, &counts.ncol, n, liv, lv, n, &counts.nder, p,
                   v_, y);
    };
    // Must come before e is read: a zero iv(1) is replaced by the fresh-start code.
    if (iv(1) == 0) divset_(&regression, iv_, liv, lv, v_);
    // Kept because iv(1) is overwritten below, while 12 and 13 still part ways after the layout.
    const int32_t e = iv(1);
    auto refuse = [&] {
        iv(1) = 66;
        separable(v_, v_, iv_);  // leaves 66 in place
    };
    // The incidence matrix has l + 1 rows, so ldi must be at least l + 1; l = 0 is accepted.
    if (*l < 0 || *p < 1 || *ldi <= *l) return refuse();
    if (!((e >= 3 && e <= 11) || e == 14)) {
        if (e != 12 && e != 13) return refuse();  // outside the protocol
        iv(1) = 13;
        iv(58) = std::max(iv(58), 116);
        const int32_t rows = *l + 1;
        auto at = [&](int32_t i, int32_t k) { return incidence[(k - 1) * static_cast<long>(*ldi) + i - 1]; };
        counts.nder = 0;
        bool last = false;
        for (int32_t k = 1; k <= *p; ++k) {
            int32_t here = 0;
            for (int32_t i = 1; i <= rows; ++i) {
                const int32_t t = at(i, k);
                // The entries are summed as counts, so nothing but 0 and 1 can be let through.
                if (t != 0 && t != 1) return refuse();
                here += t;
                if (i == rows && t == 1) last = true;
            }
            if (here == 0) return refuse();  // a parameter no column depends on
            counts.nder += here;
        }
        counts.ncol = last ? *l + 1 : *l;
        // With n = 10, l = 2, parameter 1 in column 1 and parameter 2 in columns 2 and 3, ncol and
        // nder are both 3: 6 more integers for the index and 10 * (3 + 3) = 60 more doubles.
        iv(3) += 2 * counts.nder;
        iv(4) += *n * (counts.ncol + counts.nder);
        separable(v_, v_, iv_);
        if (iv(1) != 14) return;
        // iv(46) and iv(47) are the next free places in iv and v: each is saved as a block's
        // start, then moved past it. In the example A takes 30 doubles and the derivatives the
        // next 30.
        iv(112) = iv(46);
        iv(46) += 2 * counts.nder;
        iv(113) = iv(47);
        iv(114) = iv(113) + *n * counts.ncol;
        iv(47) = iv(114) + *n * counts.nder;
        iv(111) = counts.ncol;
        iv(115) = counts.nder;
        int32_t *index = iv.at(iv(112));
        // The derivative columns in da follow the order of these pairs, here (1,1), (2,2), (2,3),
        // so the derivative routine must fill them parameter by parameter.
        for (int32_t k = 1; k <= *p; ++k)
            for (int32_t i = 1; i <= rows; ++i)
                if (at(i, k) != 0) {
                    *index++ = k;
                    *index++ = i;
                }
        // Code 13 asks for the storage alone; iv(1) is now 14, with which a later call goes on.
        if (e == 13) return;
    }
    // Read back from iv because a resumed call skips the counting above.
    counts.ncol = iv(111);
    counts.nder = iv(115);
    for (;;) {
        double *a = v.at(iv(113)), *da = v.at(iv(114));
        separable(a, da, iv.at(iv(112)));
        if (iv(1) == 1) {
            // A copy, so that the basis routine can report failure by zeroing it without changing
            // iv(6).
            int32_t nf = iv(6);
            basis(n, p, l, alpha, &nf, a, ipass, dpass, fpass);
            if (nf <= 0) iv(2) = 1;
        } else if (iv(1) == 2) {
            derivatives(n, p, l, alpha, &iv(7), da, ipass, dpass, fpass);
            if (iv(7) == 0) iv(2) = 1;
        } else {
            return;
        }
    }
}

}  // namespace

extern "C" void dnsg_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                      double *c, const double *y, separable_basis_routine basis,
                      separable_basis_routine derivatives, const int32_t *incidence,
                      const int32_t *ldi, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      double *v, int32_t *ipass, double *dpass, void *fpass) {
    static run_counts counts;
    run(n, p, l, alpha, nullptr, c, y, basis, derivatives, incidence, ldi, iv, liv, lv, v, ipass,
        dpass, fpass, counts);
}

extern "C" void dnsgb_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                       const double *b, double *c, const double *y, separable_basis_routine basis,
                       separable_basis_routine derivatives, const int32_t *incidence,
                       const int32_t *ldi, int32_t *iv, const int32_t *liv, const int32_t *lv,
                       double *v, int32_t *ipass, double *dpass, void *fpass) {
    static run_counts counts;
    run(n, p, l, alpha, b, c, y, basis, derivatives, incidence, ldi, iv, liv, lv, v, ipass, dpass,
        fpass, counts);
}
