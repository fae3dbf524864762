// The separable least-squares drivers with the caller's routines: the
// incidence matrix of which columns depend on which parameters becomes the
// derivative index, A, the derivative columns and the index are laid out in
// iv and v, and each request is answered by the basis or derivative routine;
// or the derivatives are forward differences over groups of parameters that
// touch disjoint columns, one basis evaluation per group.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"
#include "numerical/optimisation/separable/separable.h"
#include "numerical/optimisation/sparse/grouping.h"

using namespace port::positions;

namespace {

// The entries of the incidence matrix (l + 1 rows, p columns, leading
// dimension ldi) counted over the parameters b leaves free (all without b):
// false on an entry other than 0 or 1 or a parameter no column depends on.
bool count_incidence(const int32_t *incidence, int32_t ldi, int32_t l, int32_t p,
                     const double *b, int32_t &nder, bool &last) {
    // The count grows as the scan goes, so nder and last are complete only when the result is
    // true.
    nder = 0;
    last = false;
    for (int32_t k = 1; k <= p; ++k) {
        // Bounds come in pairs, lower then upper, for each parameter. A parameter whose lower
        // bound is not below its upper one cannot move, so its entries are neither counted nor
        // checked.
        if (b && b[2 * (k - 1)] >= b[2 * (k - 1) + 1]) continue;
        int32_t here = 0;
        for (int32_t i = 1; i <= l + 1; ++i) {
            const int32_t t = incidence[(k - 1) * static_cast<long>(ldi) + i - 1];
            if (t != 0 && t != 1) return false;
            here += t;
            // Row l + 1 stands for the extra column that has no linear coefficient. One dependence
            // on it is enough for the callers to add that column to A.
            if (i == l + 1 && t == 1) last = true;
        }
        if (here == 0) return false;
        nder += here;
    }
    return true;
}

void run(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha, const double *b,
         double *c, const double *y, separable_basis_routine basis,
         separable_basis_routine derivatives, const int32_t *incidence, const int32_t *ldi,
         int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
         double *dpass, void *fpass, run_counts &counts) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t regression = 1;
    // The counts are passed by address and read at call time, so they must be set before a call
    // that uses them.
    auto separable = [&](double *a, double *da, const int32_t *index) {
        if (b)
            drnsgb_(a, alpha, b, c, da, index, iv_, l, &counts.ncol, n, liv, lv, n, &counts.nder,
                    p, v_, y);
        else
            drnsg_(a, alpha, c, da, index, iv_, l, &counts.ncol, n, liv, lv, n, &counts.nder, p,
                   v_, y);
    };
    if (iv(IV_STATUS) == 0) divset_(&regression, iv_, liv, lv, v_);
    const int32_t e = iv(IV_STATUS);
    // The arrays handed over here are mere placeholders: on status 66 the reverse-communication
    // driver returns before it reads them.
    auto refuse = [&] {
        iv(IV_STATUS) = 66;
        separable(v_, v_, iv_);  // leaves 66 in place
    };
    if (*l < 0 || *p < 1 || *ldi <= *l) return refuse();
    // Statuses 3 to 11 and 14 resume with a layout already recorded in iv, while 12 and 13 build
    // one first. A status of 1 or 2 is refused, because those requests are answered inside this
    // routine and are not entries to it.
    if (!((e >= 3 && e <= 11) || e == 14)) {
        if (e != 12 && e != 13) return refuse();  // outside the protocol
        // Status 13 makes the driver reserve storage and come back with 14 without iterating, even
        // when the caller entered with 12. The positions can then be recorded before the first
        // real step.
        iv(IV_STATUS) = 13;
        iv(IV_IVFREE) = std::max(iv(IV_IVFREE), 116);
        const int32_t rows = *l + 1;
        auto at = [&](int32_t i, int32_t k) { return incidence[(k - 1) * static_cast<long>(*ldi) + i - 1]; };
        bool last = false;
        // No bounds are passed, so fixed parameters are counted too, and the derivative routine
        // fills the same columns whatever the bounds are.
        if (!count_incidence(incidence, *ldi, *l, *p, nullptr, counts.nder, last)) return refuse();
        counts.ncol = last ? *l + 1 : *l;
        // Two integers are needed for each incidence pair, and n reals for each column of A and of
        // the derivatives. With n = 10, two basis columns and three dependences, that is 6
        // integers and 50 reals.
        iv(IV_IVNEED) += 2 * counts.nder;
        iv(IV_VNEED) += *n * (counts.ncol + counts.nder);
        separable(v_, v_, iv_);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_DERIVIX) = iv(IV_NEXTIV);
        iv(IV_NEXTIV) += 2 * counts.nder;
        iv(IV_BASIS) = iv(IV_NEXTV);
        iv(IV_DERIVCOL) = iv(IV_BASIS) + *n * counts.ncol;
        iv(IV_NEXTV) = iv(IV_DERIVCOL) + *n * counts.nder;
        iv(IV_NBASIS) = counts.ncol;
        iv(IV_NNZ) = counts.nder;
        int32_t *index = iv.at(iv(IV_DERIVIX));
        // This order is a contract with the derivative routine: its t-th column of da must belong
        // to the t-th pair here, parameter by parameter with columns ascending. If column 1
        // depends on parameters 1 and 2, and column 2 on parameter 2, the list is 1,1, 2,1, 2,2.
        for (int32_t k = 1; k <= *p; ++k)
            for (int32_t i = 1; i <= rows; ++i)
                if (at(i, k) != 0) {
                    *index++ = k;
                    *index++ = i;
                }
        // A caller who entered with 13 wanted storage only. The status is now 14, which a later
        // call accepts as a start that skips this block.
        if (e == 13) return;
    }
    // Read back from iv because a resumed call skips the block that computes them.
    counts.ncol = iv(IV_NBASIS);
    counts.nder = iv(IV_NNZ);
    for (;;) {
        double *a = v.at(iv(IV_BASIS)), *da = v.at(iv(IV_DERIVCOL));
        separable(a, da, iv.at(iv(IV_DERIVIX)));
        if (iv(IV_STATUS) == 1) {
            // The basis routine gets a copy of the evaluation number, so zeroing it to report
            // failure leaves the count in iv intact.
            int32_t nf = iv(IV_NFCALL);
            basis(n, p, l, alpha, &nf, a, ipass, dpass, fpass);
            if (nf <= 0) iv(IV_TOOBIG) = 1;
        } else if (iv(IV_STATUS) == 2) {
            // Here the routine gets the entry of iv itself, and a zero left in it reports that the
            // derivatives could not be computed.
            derivatives(n, p, l, alpha, &iv(IV_NFGCAL), da, ipass, dpass, fpass);
            if (iv(IV_NFGCAL) == 0) iv(IV_TOOBIG) = 1;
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
    // Each entry point has its own slot of counts in the optimisation state, so the bounded and
    // unbounded routines do not overwrite each other's.
    run_counts &counts = optimisation_st().dnsg_counts;
    run(n, p, l, alpha, nullptr, c, y, basis, derivatives, incidence, ldi, iv, liv, lv, v, ipass,
        dpass, fpass, counts);
}

extern "C" void dnsgb_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                       const double *b, double *c, const double *y, separable_basis_routine basis,
                       separable_basis_routine derivatives, const int32_t *incidence,
                       const int32_t *ldi, int32_t *iv, const int32_t *liv, const int32_t *lv,
                       double *v, int32_t *ipass, double *dpass, void *fpass) {
    run_counts &counts = optimisation_st().dnsgb_counts;
    run(n, p, l, alpha, b, c, y, basis, derivatives, incidence, ldi, iv, liv, lv, v, ipass, dpass,
        fpass, counts);
}

// ---- Grouped forward differences ----------------------------------------

namespace {

void run_differences(const int32_t *n_, const int32_t *p_, const int32_t *l_, double *alpha,
                     const double *b, double *c, const double *y, separable_basis_routine basis,
                     const int32_t *incidence, const int32_t *ldi, int32_t *iv_,
                     const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
                     double *dpass, void *fpass, group_counts &counts) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t n = *n_, p = *p_, l = *l_, regression = 1;
    auto free_parameter = [&](int32_t k) { return !b || b[2 * (k - 1)] < b[2 * (k - 1) + 1]; };
    auto at = [&](int32_t i, int32_t k) {
        return incidence[(k - 1) * static_cast<long>(*ldi) + i - 1];
    };
    // The number of basis columns also serves as the number of derivative columns: parameters of
    // one group share no column, so a group fills each column at most once.
    auto separable = [&](double *a, double *da, const int32_t *index) {
        if (b)
            drnsgb_(a, alpha, b, c, da, index, iv_, l_, &counts.ncol, n_, liv, lv, n_,
                    &counts.ncol, p_, v_, y);
        else
            drnsg_(a, alpha, c, da, index, iv_, l_, &counts.ncol, n_, liv, lv, n_, &counts.ncol,
                   p_, v_, y);
    };
    if (iv(IV_STATUS) == 0) divset_(&regression, iv_, liv, lv, v_);
    const int32_t e = iv(IV_STATUS);
    auto refuse = [&] {
        iv(IV_STATUS) = 66;
        separable(v_, v_, iv_);
    };
    if (l < 0 || p < 1 || *ldi <= l) return refuse();
    if (!((e >= 3 && e <= 11) || e == 14)) {
        if (e != 12 && e != 13) return refuse();
        iv(IV_STATUS) = 13;
        iv(IV_IVFREE) = std::max(iv(IV_IVFREE), 120);
        const int32_t rows = l + 1;
        int32_t nder = 0;
        bool last = false;
        // Unlike the version with a derivative routine, the bounds count here, because a fixed
        // parameter is never perturbed and needs no place in a group.
        if (!count_incidence(incidence, *ldi, l, p, b, nder, last)) return refuse();
        counts.ncol = last ? l + 1 : l;
        const int32_t nw = std::max(l + 1, 6 * p);
        // The integers cover the row and column lists (2 nder), the work array (nw), the group
        // numbers and marks (2p) and the two pointer arrays (l + 2 and p + 1). This sum must
        // change together with the pointers set up below.
        iv(IV_IVNEED) += 2 * nder + 3 * p + l + nw + 3;
        // The reals hold A, an equally large block of differences, the perturbed parameters and,
        // when column l + 1 is present, two saved copies of it.
        iv(IV_VNEED) += 2 * n * counts.ncol + p + (last ? 2 * n : 0);
        separable(v_, v_, iv_);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_BASIS) = iv(IV_NEXTV);
        iv(IV_DERIVCOL) = iv(IV_BASIS) + n * counts.ncol;
        iv(IV_XPERT) = iv(IV_DERIVCOL) + n * counts.ncol;
        iv(IV_NEXTV) = iv(IV_XPERT) + p + (last ? 2 * n : 0);
        iv(IV_NBASIS) = counts.ncol;
        iv(IV_NNZ) = nder;
        const int32_t base = iv(IV_NEXTIV);
        iv(IV_DERIVIX) = base;
        int32_t *row = iv.at(base), *col = row + nder, *iw = col + nder, *group = iw + nw,
                *mark = group + p, *rowptr = mark + p, *colptr = rowptr + l + 2;
        int32_t m = 0;
        for (int32_t k = 1; k <= p; ++k)
            for (int32_t i = 1; i <= rows; ++i)
                if (free_parameter(k) && at(i, k) != 0) {
                    // The list skips fixed parameters just as the count did, so m ends equal to
                    // nder, the length given to the grouping routine.
                    row[m] = i;
                    col[m] = k;
                    ++m;
                }
        int32_t groups = 0, lbound = 0, status = 0;
        dsm_(&rows, p_, &nder, row, col, group, &groups, &lbound, &status, rowptr, colptr, iw, &nw,
             mark);
        if (status != 1) return refuse();
        iv(IV_NGROUPS) = groups;
        // The lasting lists are laid over the grouping's work space, starting again from base.
        // They take 2 ncol + groups + 1 + p integers, which fits the reservation because ncol is
        // at most l + 1 and groups at most p.
        iv(IV_GROUPPTR) = base + 2 * counts.ncol;
        iv(IV_GROUPMEM) = iv(IV_GROUPPTR) + groups + 1;
        // group may overlap the lists being written: copy it aside first.
        std::vector<int32_t> of(group, group + p);
        int32_t *pointers = iv.at(iv(IV_GROUPPTR)), *members = iv.at(iv(IV_GROUPMEM));
        int32_t next = iv(IV_GROUPMEM);
        // Pointers hold positions in iv, not offsets into the member list. With groups 1, 2, 1 for
        // three free parameters and the members starting at 50, the members are 1, 3, 2 and the
        // pointers 50, 52, 53; the last one closes the final group.
        for (int32_t h = 1; h <= groups; ++h) {
            pointers[h - 1] = next;
            for (int32_t j = 1; j <= p; ++j)
                if (of[j - 1] == h && free_parameter(j)) {
                    members[next - iv(IV_GROUPMEM)] = j;
                    ++next;
                }
        }
        pointers[groups] = next;
        // The next free position moves back to just past the members, which releases the rest of
        // the grouping's work space.
        iv(IV_NEXTIV) = iv(IV_GROUPMEM) + p;
        if (e == 13) return;
    }
    counts.ncol = iv(IV_NBASIS);
    const int32_t groups = iv(IV_NGROUPS);
    const bool last = counts.ncol > l;
    // Taking the absolute value first keeps the sign negative on every re-entry. In NL2SOL's
    // convention a negative request builds a differenced Hessian from function values alone, which
    // suits derivatives that are themselves differences.
    iv(IV_COVREQ) = -std::abs(iv(IV_COVREQ));
    for (;;) {
        double *a = v.at(iv(IV_BASIS)), *da = v.at(iv(IV_DERIVCOL)), *moved = v.at(iv(IV_XPERT));
        double *saved = moved + p, *saved2 = saved + n;
        int32_t *index = iv.at(iv(IV_DERIVIX));
        separable(a, da, index);
        if (iv(IV_STATUS) >= 3) return;
        if (iv(IV_STATUS) == 1) {
            int32_t nf = iv(IV_NFCALL);
            basis(n_, p_, l_, alpha, &nf, a, ipass, dpass, fpass);
            if (nf <= 0) iv(IV_TOOBIG) = 1;
            if (last) {
                // The newest column l + 1 is in saved, and saved2 keeps the one for the point the
                // differences start from. The older copy must be moved before the new column
                // overwrites it.
                if (iv(IV_RESTOR) == 2) std::copy(saved, saved + n, saved2);
                std::copy(a + static_cast<long>(l) * n, a + static_cast<long>(l + 1) * n, saved);
            }
            continue;
        }
        // Equal counts mean that the gradient is wanted at the latest evaluated point, so its
        // column becomes the base. Otherwise saved2 already holds the column kept earlier.
        if (last && iv(IV_NFGCAL) == iv(IV_NFCALL)) std::copy(saved, saved + n, saved2);
        const double *d = v.at(iv(IV_D));
        const int32_t *pointers = iv.at(iv(IV_GROUPPTR));
        bool failed = false;
        for (int32_t h = 1; h <= groups && !failed; ++h) {
            // Every group starts from the unperturbed parameters, and then all its members are
            // shifted together for a single evaluation.
            std::copy(alpha, alpha + p, moved);
            for (int32_t q = pointers[h - 1]; q < pointers[h]; ++q) {
                const int32_t k = iv(q);
                const double ak = alpha[k - 1], dk = d[k - 1] > 0 ? d[k - 1] : 1.0;
                // The 1/d floor keeps the step from vanishing at zero; a scale that is not
                // positive counts as 1. With a factor of 0.001, a parameter of 0 and d = 4, the
                // step is 0.00025.
                const double s = v(V_DLTFDJ) * std::max(std::fabs(ak), 1.0 / dk);
                double to;
                if (!b) {
                    to = ak < 0 ? ak - s : ak + s;
                } else {
                    const double lo = b[2 * (k - 1)], hi = b[2 * (k - 1) + 1];
                    const bool up = ak + s <= hi, down = ak - s >= lo;
                    // The step away from zero is preferred and the opposite one is taken if a
                    // bound blocks it. At 0.9995 with a step of 0.001 and bounds 0 and 1, the move
                    // goes down to 0.9985. When neither side has room, the whole gradient request
                    // fails.
                    if (ak >= 0 ? !(up || down) : !(down || up)) {
                        failed = true;
                        break;
                    }
                    to = ak >= 0 ? (up ? ak + s : ak - s) : (down ? ak - s : ak + s);
                }
                moved[k - 1] = to;
            }
            if (failed) break;
            basis(n_, p_, l_, moved, &iv(IV_NFGCAL), da, ipass, dpass, fpass);
            if (iv(IV_NFGCAL) <= 0) {
                failed = true;
                break;
            }
            // Zeroed pairs matter because the driver skips a parameter number below 1, so columns
            // this group does not touch add nothing.
            std::fill(index, index + 2 * counts.ncol, 0);
            for (int32_t q = pointers[h - 1]; q < pointers[h]; ++q) {
                const int32_t k = iv(q);
                // The divisor is the shift as stored after rounding, not the step asked for, and
                // its sign covers downward moves.
                const double t = 1.0 / (moved[k - 1] - alpha[k - 1]);
                for (int32_t i = 1; i <= counts.ncol; ++i) {
                    if (at(i, k) == 0) continue;
                    index[2 * (i - 1)] = k;
                    index[2 * (i - 1) + 1] = i;
                    double *di = da + static_cast<long>(i - 1) * n;
                    // Above p the covariance phase needs true differences, and A is then
                    // unfactored, so it can be subtracted. During the iterations A has been
                    // overwritten by its factors, but the linear columns need no subtraction: the
                    // projection past the rank removes what A at the base point would contribute.
                    // Column l + 1 is outside that span, so its saved base value is subtracted.
                    if (iv(IV_MODE) > p) {
                        const double *ai = a + static_cast<long>(i - 1) * n;
                        for (int32_t r = 0; r < n; ++r) di[r] -= ai[r];
                    } else if (i == l + 1) {
                        for (int32_t r = 0; r < n; ++r) di[r] -= saved2[r];
                    }
                    for (int32_t r = 0; r < n; ++r) di[r] *= t;
                }
            }
            // Status -2 has the driver add this group to the Jacobian and return for more. The
            // last group goes through the call at the top of the loop with status 2, so with three
            // groups two are sent from here.
            if (h < groups) {
                iv(IV_STATUS) = -2;
                separable(a, da, index);
                if (iv(IV_STATUS) != -2) return;
            }
        }
        // After a failure the driver sees this flag first and skips the accumulation, so the
        // partial Jacobian of earlier groups is not used as a gradient.
        if (failed) iv(IV_TOOBIG) = 1;
        iv(IV_STATUS) = 2;
    }
}

}  // namespace

extern "C" void dnsf_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                      double *c, const double *y, separable_basis_routine basis,
                      const int32_t *incidence, const int32_t *ldi, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                      double *dpass, void *fpass) {
    // The group routines likewise keep separate slots, one for each entry point.
    group_counts &counts = optimisation_st().dnsf_counts;
    run_differences(n, p, l, alpha, nullptr, c, y, basis, incidence, ldi, iv, liv, lv, v, ipass,
                    dpass, fpass, counts);
}

extern "C" void dnsfb_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                       const double *b, double *c, const double *y, separable_basis_routine basis,
                       const int32_t *incidence, const int32_t *ldi, int32_t *iv,
                       const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                       double *dpass, void *fpass) {
    group_counts &counts = optimisation_st().dnsfb_counts;
    run_differences(n, p, l, alpha, b, c, y, basis, incidence, ldi, iv, liv, lv, v, ipass, dpass,
                    fpass, counts);
}
