// FAST-MCD (see fast_mcd.h).  One call is one mcd_search: its working
// storage (standardising medians and scales, the merged rows, the
// partition, the solution lists) lives in the record for the call only.
//
// The solution lists keep the table layout of the exported store
// routines: per-subset lists are rows 10(s-1)+k of 50 x 2500 and 50 x 50
// tables, the shared list rows 1..10 of 10 x 2500 and 10 x 50 tables; the
// trial and objective of slot k of list s are entries (k, 1..2, s) of one
// 10 x 2 x 5 table, which the shared list shares with subset 1.  The
// hyperplane flag of the shared list is that of subset 1 as well.
#include "stats/robust/fast_mcd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "stats/robust/mcd_kernels.h"
#include "stats/robust/mcd_subsets.h"
#include "stats/robust/subset_kernels.h"

// Searches for the h observations whose covariance has the smallest determinant, refining small
// random or enumerated subsets by concentration steps. mcd_search::run standardises x in place,
// runs a first stage on all rows or on up to five subsets, merges the subset solutions if there
// are any, and finishes on all rows. Each stage starts from the solution list the one before it
// filled. The step methods read the current rows and subset size from members set by use_data, so
// that call must come before them. An exact fit writes its results at once and returns
// outcome::ended, which the callers pass up so that run stops.
KELB_ARG_SIGNATURES(robust_fast_mcd_signatures) = {
    {"S_fastmcd", "x:dbl[n*p] n:int p:int h:int nsamp:int[1] rawcov:dbl[p*p] center:dbl[p] best:int[h] det:dbl[1] "
                  "weights:int[n] status:int[1] coef:dbl[5*p] count:int[1] cov:dbl[p*p] lwork:int"},
    {"vexalfastmcd_", "x:dbl[n*p] n:int p:int h:int nsamp:int[1] rawcov:dbl[p*p] center:dbl[p] best:int[h] "
                      "det:dbl[1] weights:int[n] status:int[1] coef:dbl[5*p] count:int[1] cov:dbl[p*p] lwork:int "
                      "iwork1:int[lwork] iwork2:int[lwork] iwork3:int[lwork] dwork1:dbl[lwork] dwork2:dbl[lwork] "
                      "dwork3:dbl[lwork] dwork4:dbl[lwork] dwork5:dbl[lwork]"},
    // List s of five holds ten slots from row 10 (s - 1) of the tables, for
    // at most 50 variables.
    {"vexalstore1_", "p:int{0:50} ctab:dbl[rows*2500] mtab:dbl[rows*50] nvar2:int[1] nvar:int[1] kmini:int[1] "
                     "cov:dbl[p*p] mean:dbl[p] i:int[1] rows:int{10*s:rows} s:int[1]{1:5} itab:dbl[100] count:int[1]"},
    {"vexalstore2_", "p:int ctab:dbl[25000] mtab:dbl[500] nvar2:int[1] nvar:int[1] kmini:int[1] cov:dbl[p*p] "
                     "mean:dbl[p] i:int[1] itab:dbl[100] count:int[1]"},
};

namespace {

// COV_COLUMNS is MAX_P squared and MERGED_ROWS is five subsets of SUBSET_ROWS, so these must
// change together. EMPTY in the first mean marks an unused slot, and NO_OBJECTIVE ranks behind the
// determinants the lists are meant to hold.
constexpr int32_t MAX_P = 50, MAX_SUBSETS = 5, SLOTS = 10, SUBSET_ROWS = 300, MERGED_ROWS = 1500;
constexpr int64_t COV_COLUMNS = 2500;
constexpr double EMPTY = 1000000, NO_OBJECTIVE = 1e26, ON_PLANE = 1e-7;

// Indexed by h/n in steps of 1/40, from 0.5 at the first entry to 0.75 at the last.
const double univariate_factor[11] = {2.6477, 2.5092, 2.3826, 2.2662, 2.1587, 2.0589,
                                      1.9660, 1.8790, 1.7973, 1.7203, 1.6473};
const double chisq_upper[50] = {5.02389, 7.37776, 9.3484, 11.1433, 12.8325, 14.4494, 16.0128, 17.5346, 19.0228,
                                20.4831, 21.92,   23.337,  24.736,  26.119,  27.488,  28.845,  30.191,  31.526,
                                32.852,  34.17,   35.479,  36.781,  38.076,  39.364,  40.646,  41.923,  43.194,
                                44.461,  45.722,  46.979,  48.232,  49.481,  50.725,  51.966,  53.203,  54.437,
                                55.668,  56.896,  58.12,   59.342,  60.561,  61.777,  62.99,   64.201,  65.41,
                                66.617,  67.821,  69.022,  70.222,  71.42};
// The index is p, since a trial subset has p + 1 rows. For p = 2 subsets of three are enumerated
// up to n = 22, which makes 1540 trials.
const int32_t enumeration_limit[6] = {500, 50, 22, 17, 15, 14};  // by subset size 1..6; 0 beyond

// The tables' values are 32-bit literals read as doubles.
double stored(double v) { return static_cast<double>(static_cast<float>(v)); }

// Tabulated up to p = 10, then approximated by p less a constant: p = 20 gives 19.34. Callers must
// hold p within 1..50.
double chisq_median(int32_t p) {
    static_assert(MAX_P == 50);
    const double first[10] = {0.454937, 1.38629, 2.36597, 3.3567, 4.35146,
                              5.34812, 6.34581, 7.34412, 8.34283, 9.34182};
    if (p <= 10) return stored(first[p - 1]);
    if (p <= 47) return stored(p - 0.66);
    return stored(p - 0.67);
}

// One solution list as a view on its tables.
struct list_view {
    // rows is the leading dimension of the tables and row0 the first row of this list. Slot 3 of
    // the list with row0 = 20 and rows = 50 has its second mean at 20 + 3 + 50 = 73.
    double *ctab, *mtab, *itab;  // itab: the (1..10, 1..2) plane of this list
    int64_t rows, row0, p;
    double &mean(int64_t k, int64_t j) const { return mtab[row0 + k + rows * j]; }
    double &cov(int64_t k, int64_t e) const { return ctab[row0 + k + rows * e]; }
    double &trial(int64_t k) const { return itab[k]; }
    double &objective(int64_t k) const { return itab[k + SLOTS]; }
    // Only the first mean is tested. Slots fill from the front, so the first empty one ends the
    // list.
    bool empty(int64_t k) const { return mean(k, 0) == EMPTY; }
    // Slots k..8 move to k+1..9; slot 9 is lost.
    void make_room(int64_t k) const {
        // Runs from the last slot upwards, so each row is copied before it is overwritten.
        for (int64_t kk = SLOTS - 1; kk > k; kk--) {
            for (int64_t j = 0; j < p; j++) mean(kk, j) = mean(kk - 1, j);
            for (int64_t e = 0; e < p * p; e++) cov(kk, e) = cov(kk - 1, e);
            trial(kk) = trial(kk - 1);
            objective(kk) = objective(kk - 1);
        }
    }
    // Inserts at slot k and pushes the rest down; the caller picks k so that the order of
    // objectives holds.
    void put(int64_t k, const double *m, const double *c, double t, double obj) const {
        make_room(k);
        for (int64_t j = 0; j < p; j++) mean(k, j) = m[j];
        for (int64_t e = 0; e < p * p; e++) cov(k, e) = c[e];
        trial(k) = t;
        objective(k) = obj;
    }
    // Compares exactly, without tolerance. This works because csteps adds the rows of a subset in
    // sorted order, so that equal subsets give equal bits.
    bool same(int64_t k, const double *m, const double *c) const {
        for (int64_t j = 0; j < p; j++)
            if (mean(k, j) != m[j]) return false;
        for (int64_t e = 0; e < p * p; e++)
            if (cov(k, e) != c[e]) return false;
        return true;
    }
};

enum class stage { first, merge, final };
enum class outcome { go_on, ended };  // ended: an exact-fit ending was taken

struct mcd_search {
    // The arguments.
    double *x;
    // The record is filled by an aggregate initialiser in vexalfastmcd_, so the order of these
    // members has to match the order of values there.
    int32_t n, p, h, nsamp;
    double *rawcov, *center;
    int32_t *best;
    double *det;
    int32_t *weights, *status;
    double *coef;
    // Besides being a result, count serves during the partitioned stages as the mark that a
    // hyperplane is already recorded. run clears it before each subset and before merging.
    int32_t *count;
    double *cov_out;
    int32_t *iwork1, *iwork2, *iwork3;
    double *dwork1, *dwork2, *dwork3, *dwork4, *dwork5;

    double eps = 0;
    int32_t seed = 0, p1 = 0;
    // standardised says whether x currently holds scaled columns, which decides if an exact fit
    // has to transform back.
    bool part = false, standardised = false;
    std::vector<double> med{}, mad{}, xm{}, sscp{}, row{}, sd{}, cmean{}, ccov{}, cinv{}, z{}, evals{}, evecs{}, fv1{},
        fv2{}, dist{}, sorted{};
    std::vector<double> ctab1{}, mtab1{}, ctab2{}, mtab2{}, itab{};
    // flags holds 0 for a list whose first slot is a hyperplane solution, with its normal in the
    // matching row of coef. tab holds pairs of observation number and subset number, both from 1.
    std::vector<int32_t> flags{}, tab{}, subset_size{};
    // The best of the final stage.
    double bestdet = NO_OBJECTIVE, medd = 0;
    // Mean, covariance and inverse of the best solution, kept in the standardised scale until the
    // end of run.
    std::vector<double> bmean{}, bcov{}, binv{};

    // The current stage.
    stage st = stage::first;
    const double *data = nullptr;
    // nc does not exceed n in any stage, so buffers of length n are long enough throughout. kstep
    // stays at 2 until the final stage.
    int32_t ld = 0, nc = 0, hs = 0, kstep = 2, s = 0, trial_no = 0;

    list_view subset_list(int32_t sub) {
        return {ctab1.data(), mtab1.data(), itab.data() + 2 * SLOTS * sub, 5 * SLOTS, SLOTS * sub, p};
    }
    list_view shared_list() { return {ctab2.data(), mtab2.data(), itab.data(), SLOTS, 0, p}; }

    // Mean, covariance (divisor m - 1) and sds of the rows at positions pos[0..m) of the data.
    void cov_of(const double *d, int32_t ldd, const int32_t *pos, int32_t m) {
        vexalcovinit_(sscp.data(), &p1, &p1);
        for (int32_t r = 0; r < m; r++) {
            for (int32_t j = 0; j < p; j++) row[j] = d[(pos[r] - 1) + static_cast<int64_t>(j) * ldd];
            vexaladmit_(row.data(), &p, &p1, sscp.data());
        }
        vexalcovar_(&m, &p, &p1, sscp.data(), ccov.data(), cmean.data(), sd.data());
    }

    // Test (D): the inverse by sweeps and the determinant as the product of the pivots.
    bool invert(const double *c, double *inv, double &d) {
        vexalcovcopy_(c, inv, &p, &p);
        d = 1;
        for (int32_t j = 1; j <= p; j++) {
            // The pivot is read after the earlier sweeps, so the product is the determinant: for
            // the rows (4, 2) and (2, 2) the pivots are 4 and 2 - 4/4 = 1, giving 4. On a false
            // return d and inv are only partly formed.
            const double pivot = inv[(j - 1) + static_cast<int64_t>(j - 1) * p];
            d *= pivot;
            if (pivot < eps) return false;
            vexalcovsweep_(inv, &p, &j);
        }
        return true;
    }

    // z = the eigenvector of the smallest eigenvalue of c.
    void normal_of(const double *c) {
        // rs_ may destroy its input, so it works on a copy. Eigenvalues come back in ascending
        // order, which puts the wanted vector in the first column.
        std::vector<double> a(c, c + static_cast<int64_t>(p) * p);
        const int matz = 1;
        int ierr = 0;
        rs_(&p, &p, a.data(), evals.data(), &matz, evecs.data(), fv1.data(), fv2.data(), &ierr);
        std::copy(evecs.begin(), evecs.begin() + p, z.begin());
    }

    void plane_distances(const double *d, int32_t ldd, int32_t rows, const double *mean, double *out) {
        vexaldis_(d, z.data(), out, &ldd, &p, &rows, &p, mean);
    }

    // Works on the current data, ld and nc, not on arguments.
    void mahalanobis(const double *mean, const double *inv, double *out) {
        for (int32_t i = 0; i < nc; i++) {
            for (int32_t j = 0; j < p; j++) row[j] = data[i + static_cast<int64_t>(j) * ld];
            out[i] = vexalmahad_(row.data(), &p, mean, inv);
        }
    }

    // The k-th smallest of d[0..rows), its positions in idx[0..k).
    double kth(const double *d, int32_t rows, int32_t k, int32_t *idx) {
        // The selection gets a copy because d is still needed in row order. The previous content
        // of sorted is lost.
        std::copy(d, d + rows, sorted.begin());
        return vexalfindq_(sorted.data(), &rows, &k, idx);
    }

    // The exact-fit ending: the hyperplane of mean and c (z unless given)
    // in the unstandardised scale and the observations on it.
    outcome exact_fit(const double *mean, const double *c, int32_t code, bool normal_given = false) {
        // Callers pass cmean and ccov themselves, so the transformation back works on copies.
        std::vector<double> m(mean, mean + p), cv(c, c + static_cast<int64_t>(p) * p);
        if (standardised) {
            // This also returns x to its original units, and clearing the flag prevents a second
            // transformation. It has to precede normal_of, because scaling the columns changes the
            // direction of the normal.
            transfo_(cv.data(), m.data(), x, med.data(), mad.data(), &p, &n);
            standardised = false;
        }
        if (!normal_given) normal_of(cv.data());
        plane_distances(x, n, n, m.data(), dist.data());
        const int32_t fifty = MAX_P, fifty1 = MAX_P + 1;
        vexalexact_(count, &n, dist.data(), z.data(), &fifty, &fifty1, &p, sscp.data(), row.data(), x, &n, rawcov,
                    center, sd.data(), &p1, weights);
        for (int32_t j = 0; j < p; j++) coef[5 * static_cast<int64_t>(j)] = z[j];
        *status = code;
        return outcome::ended;
    }

    // A hyperplane solution (normal z, the current mean and covariance)
    // into slot 1 of the list of this subset or, shared, the shared list.
    void record_plane(bool shared) {
        plane_distances(data, ld, nc, cmean.data(), dist.data());
        std::copy(dist.begin(), dist.begin() + nc, sorted.begin());
        vexalshsort_(sorted.data(), &nc);
        // Counting starts at hs because the callers have already found that many rows on the
        // plane. With hs = 150 and three more rows under the tolerance, on is 153.
        int32_t on = hs;
        for (int32_t r = hs; r < nc; r++) on += sorted[r] < ON_PLANE;
        const int32_t sub = shared ? 0 : s;
        flags[sub] = 0;
        for (int32_t j = 0; j < p; j++) coef[sub + 5 * static_cast<int64_t>(j)] = z[j];
        const int32_t trial = trial_no, rows = 5 * SLOTS, one_based = sub + 1, two500 = COV_COLUMNS, fifty = MAX_P,
                      five = MAX_SUBSETS;
        // The count of rows on the plane goes where other slots hold a determinant. That is why
        // insert must not compare against this slot.
        if (shared)
            vexalstore2_(&p, ctab2.data(), mtab2.data(), &two500, &fifty, &five, ccov.data(), cmean.data(), &trial,
                         itab.data(), &on);
        else
            vexalstore1_(&p, ctab1.data(), mtab1.data(), &two500, &fifty, &five, ccov.data(), cmean.data(), &trial,
                         &rows, &one_based, itab.data(), &on);
        *count = 1;
    }

    // The h-th smallest distance of all n observations to the hyperplane
    // (normal z through the current mean) is zero: an exact fit.
    bool all_on_plane() {
        // Tests the whole data, not just the current subset. dist and sorted are overwritten, and
        // record_plane forms them again.
        plane_distances(x, n, n, cmean.data(), dist.data());
        std::copy(dist.begin(), dist.begin() + n, sorted.begin());
        vexalshsort_(sorted.data(), &n);
        return sorted[h - 1] < ON_PLANE;
    }

    // A singular covariance of an h-subset during the concentration steps.
    outcome singular_subset() {
        // The normal has to be in z first, since all_on_plane and record_plane read it.
        normal_of(ccov.data());
        // In these cases the current rows are all n observations, also in merging when n is at
        // most 1500, so the plane already settles the answer. Otherwise it has to be checked on
        // the full data.
        const bool whole = (st == stage::first && !part) || st == stage::final || (st == stage::merge && n <= MERGED_ROWS);
        if (whole) return exact_fit(cmean.data(), ccov.data(), MCD_EXACT_FIT);
        if (*count != 0) return outcome::go_on;
        if (all_on_plane()) return exact_fit(cmean.data(), ccov.data(), MCD_EXACT_FIT);
        record_plane(st == stage::merge);
        return outcome::go_on;
    }

    // Concentration steps from the distances d of the current rows.
    outcome csteps(std::vector<double> &d, bool &stored_ok) {
        stored_ok = false;
        kth(d.data(), nc, hs, iwork3);
        double older = 0, newer = 0, dt = 0;
        for (int32_t step = 1; step <= kstep; step++) {
            std::copy(iwork3, iwork3 + hs, iwork1);
            // Sorting fixes the order in which rows enter the sums. The same subset reached from
            // another trial then gives identical values, which the tests for equal determinants
            // and equal solutions rely on.
            vexalishsort_(iwork1, &hs);
            cov_of(data, ld, iwork1, hs);
            // stored_ok is still false here, so refine stores no estimate for a singular subset.
            if (!invert(ccov.data(), cinv.data(), dt)) return singular_subset();
            // older lags by two steps: determinants 5, 3, 3, 3 stop at the fourth step, not the
            // third. With kstep = 2 the comparison is with the initial zero.
            if (step >= 2 && dt == older) break;
            older = newer;
            newer = dt;
            mahalanobis(cmean.data(), cinv.data(), d.data());
            kth(d.data(), nc, hs, iwork3);
            // The first step of the first trial is taken whatever its determinant when the data
            // were not partitioned; after that only a smaller one replaces the best.
            if (st == stage::final && ((trial_no == 1 && step == 1 && !part) || dt < bestdet)) {
                int32_t half = n / 2;
                std::copy(d.begin(), d.begin() + nc, sorted.begin());
                // iwork2 takes the unused positions here because iwork3 still carries the subset
                // for the next step.
                medd = vexalfindq_(sorted.data(), &nc, &half, iwork2);
                bestdet = dt;
                // These are the h rows nearest to the estimate just computed, not the rows in
                // iwork1 it was computed from.
                std::copy(iwork3, iwork3 + h, best);
                bmean = cmean;
                bcov = ccov;
                binv = cinv;
            }
        }
        *det = dt;
        stored_ok = true;
        return outcome::go_on;
    }

    // Step 4 of a trial: the current estimate into the list.
    void insert(const list_view &L, int32_t flag_of) {
        const double dt = *det;
        // Slot 0 is skipped while it holds a hyperplane, whose objective is a row count. The rest
        // is kept in ascending order: with 2, 5, 9 stored, a determinant of 4 goes to slot 1.
        int64_t k = flags[flag_of] ? 0 : 1;
        while (k < SLOTS && !(dt <= L.objective(k))) k++;
        if (k == SLOTS) return;
        if (dt == L.objective(k)) {
            bool differs = false;
            // A tied determinant is dropped only when the tied slots all hold this same mean and
            // covariance.
            for (int64_t kk = k; kk < SLOTS && L.objective(kk) == dt && !differs; kk++)
                differs = !L.same(kk, cmean.data(), ccov.data());
            if (!differs) return;
        }
        L.put(k, cmean.data(), ccov.data(), trial_no, dt);
    }

    // The subset lists receive results only in a partitioned first stage; the index passed to
    // insert follows the same condition.
    const list_view target() { return st == stage::first && part ? subset_list(s) : shared_list(); }

    // Runs the concentration steps from d and stores the result (before the final stage).
    outcome refine(std::vector<double> &d) {
        bool ok = false;
        if (csteps(d, ok) == outcome::ended) return outcome::ended;
        // The final stage stores nothing in a list, because csteps keeps its best solution
        // directly.
        if (ok && st != stage::final) insert(target(), st == stage::first && part ? s : 0);
        return outcome::go_on;
    }

    // One first-stage trial from the p+1 positions in iwork2.
    outcome first_trial(bool enumerated) {
        int32_t m = p + 1;
        cov_of(data, ld, iwork2, m);
        double dt = 0;
        while (!invert(ccov.data(), cinv.data(), dt)) {
            normal_of(ccov.data());
            plane_distances(data, ld, nc, cmean.data(), dist.data());
            std::copy(dist.begin(), dist.begin() + nc, sorted.begin());
            vexalshsort_(sorted.data(), &nc);
            // If hs rows already lie on the plane, adding observations is pointless and the plane
            // is handled as in singular_subset. Otherwise the subset grows by one row until its
            // covariance can be inverted.
            if (sorted[hs - 1] < ON_PLANE) {
                if (!part) return exact_fit(cmean.data(), ccov.data(), MCD_EXACT_FIT);
                if (*count != 0) return outcome::go_on;
                if (all_on_plane()) return exact_fit(cmean.data(), ccov.data(), MCD_EXACT_FIT);
                record_plane(false);
                return outcome::go_on;
            }
            // Fewer than hs rows on the hyperplane: one more observation.
            // (A subset of all rows cannot grow: nothing is stored.)
            if (m >= nc) return outcome::go_on;
            vexalishsort_(iwork2, &m);
            prdraw_(iwork2, &m, &seed, &nc);
            m++;
            cov_of(data, ld, iwork2, m);
        }
        (void)enumerated;  // the enumeration continues from iwork2(1..p+1) as it now stands
        mahalanobis(cmean.data(), cinv.data(), dist.data());
        // A copy is needed because singular_subset may overwrite dist while csteps works on d.
        std::vector<double> d(dist.begin(), dist.begin() + nc);
        return refine(d);
    }

    // A trial of the merging or final stage from slot i of a list; false
    // when the slot is empty (no more trials).
    bool slot_trial(const list_view &L, int32_t sub, int32_t i, outcome &out) {
        out = outcome::go_on;
        // The false return ends the caller's loop over this list.
        if (L.empty(i - 1)) return false;
        std::vector<double> m(p), c(static_cast<int64_t>(p) * p);
        for (int32_t j = 0; j < p; j++) m[j] = L.mean(i - 1, j);
        for (int64_t e = 0; e < static_cast<int64_t>(p) * p; e++) c[e] = L.cov(i - 1, e);
        std::vector<double> d(nc);
        // A hyperplane solution has a singular covariance, so the starting distances are taken
        // from its stored normal and not from an inverse.
        if (i == 1 && !flags[sub]) {
            for (int32_t j = 0; j < p; j++) z[j] = coef[sub + 5 * static_cast<int64_t>(j)];
            plane_distances(data, ld, nc, m.data(), d.data());
            if (st == stage::merge) {
                const double v = kth(d.data(), nc, hs, iwork3);
                if (n <= MERGED_ROWS) {
                    // The refined solution enters the shared list as an ordinary one, so its first
                    // slot must be open again before refine inserts.
                    flags[0] = 1;
                } else if (*count == 0) {
                    // A plane that also holds hs of the merged rows is passed on as it is, without
                    // concentration steps. cmean and ccov are set first because record_plane reads
                    // them.
                    if (v < ON_PLANE) {
                        cmean = m;
                        ccov = c;
                        record_plane(true);
                        return true;
                    }
                    flags[0] = 1;
                } else if (v < ON_PLANE) {
                    return true;
                }
            }
            out = refine(d);
            return true;
        }
        double dt = 0;
        if (!invert(c.data(), cinv.data(), dt)) return true;  // stored starts passed the test when stored
        mahalanobis(m.data(), cinv.data(), d.data());
        out = refine(d);
        return true;
    }

    void use_data(const double *d, int32_t ldd, int32_t rows, int32_t size) {
        data = d;
        ld = ldd;
        nc = rows;
        hs = size;
    }

    void run();
    void univariate();
    bool standardise();
};

void mcd_search::univariate() {
    std::copy(x, x + n, dwork2);
    vexalshsort_(dwork2, &n);
    const double percen = static_cast<double>(h) / n;
    // Clamped to the table: h/n at or below 0.475 would index before it.
    const int32_t k = std::clamp(static_cast<int32_t>(static_cast<float>((percen - 0.5) * 40)) + 1, 1, 11);
    const double factor = stored(univariate_factor[k - 1]);
    // Number of runs of h neighbouring values among n sorted ones: n = 100 and h = 60 give 41.
    const int32_t len = n - h + 1;
    double scale = 0;
    vexalmcduni_(dwork2, &n, &h, dwork5, &scale, dwork3, dwork4, &factor, &len);
    center[0] = dwork5[0];
    rawcov[0] = scale;
    cov_out[0] = scale / factor;
}

// Standardises every column by its median and the h-th smallest absolute
// deviation; false after an exact-fit ending (h observations share a value).
bool mcd_search::standardise() {
    for (int32_t j = 0; j < p; j++) {
        double *col = x + static_cast<int64_t>(j) * n;
        std::copy(col, col + n, dwork3);
        // For even n two order statistics are averaged, for n = 10 the fifth and sixth, and each
        // selection gets its own copy of the column.
        std::copy(col, col + n, dwork4);
        if (n % 2 == 0) {
            int32_t a = n / 2, b = (n + 2) / 2;
            med[j] = (vexalfindq_(dwork3, &n, &a, iwork3) + vexalfindq_(dwork4, &n, &b, iwork3)) / 2;
        } else {
            int32_t a = (n + 1) / 2;
            med[j] = vexalfindq_(dwork3, &n, &a, iwork3);
        }
        for (int32_t i = 0; i < n; i++) dwork2[i] = std::fabs(col[i] - med[j]);
        mad[j] = vexalfindq_(dwork2, &n, &h, iwork3);
        if (mad[j] < eps) {
            // Only the columns before j have been scaled so far. They are restored by hand, and
            // the cleared flag keeps exact_fit from applying transfo_ with scales not yet
            // computed.
            for (int32_t jj = 0; jj < j; jj++)
                for (int32_t i = 0; i < n; i++)
                    x[i + static_cast<int64_t>(jj) * n] = x[i + static_cast<int64_t>(jj) * n] * mad[jj] + med[jj];
            standardised = false;
            // The hyperplane x_j = med_j: the observations sharing that value.
            cov_of(x, n, iwork3, p + 1);
            std::fill(z.begin(), z.end(), 0.0);
            z[j] = 1;
            cmean[j] = med[j];
            exact_fit(cmean.data(), ccov.data(), MCD_EXACT_FIT, true);
            return false;
        }
        for (int32_t i = 0; i < n; i++) col[i] = (col[i] - med[j]) / mad[j];
        standardised = true;
    }
    return true;
}

void mcd_search::run() {
    if (p > MAX_P) {
        *status = MCD_TOO_MANY_VARIABLES;
        *count = MAX_P;
        return;
    }
    // The smallest pivot that still counts as nonsingular, lowered as p grows. standardise applies
    // the same threshold to the column scales.
    eps = p < 5 ? 1e-12 : p <= 8 ? 1e-14 : 1e-16;
    p1 = p + 1;
    const int64_t pp = static_cast<int64_t>(p) * p;
    for (auto *v : {&med, &mad, &row, &sd, &cmean, &z, &evals, &fv1, &fv2}) v->assign(p, 0);
    for (auto *v : {&ccov, &cinv, &evecs}) v->assign(pp, 0);
    for (auto *v : {&dist, &sorted}) v->assign(n, 0);
    sscp.assign(static_cast<size_t>(p1) * p1, 0);
    if (h < n && p == 1) {
        univariate();
        return;
    }
    const double percen = static_cast<double>(h) / n;
    int32_t g = 1, first_size = h, ntrial = 500;
    bool enumerate = false;
    subset_size.assign(MAX_SUBSETS, 0);
    if (h < n) {
        seed = 0;
        // Below 600 rows all observations are used together, with 500 random trials or the full
        // enumeration. From 600 on the rows are split.
        if (n < 2 * SUBSET_ROWS) {
            enumerate = p + 1 <= 6 && n <= enumeration_limit[p];
            if (enumerate) ntrial = vexalncomb_(&p1, &n);
        } else {
            part = true;
            // One subset for each 300 rows, up to five. For n below 1500 the sizes add up to n: n
            // = 1000 gives 333, 334 and 333. Larger data contribute 1500 rows in all.
            g = std::min(n / SUBSET_ROWS, MAX_SUBSETS);
            auto &m = subset_size;
            if (n < 900) {
                m[0] = m[1] = n / 2;
                if (n % 2) m[1]++;
            } else if (n < 1200) {
                const int32_t q = n / 3, rest = n - 3 * q;
                m[0] = m[1] = m[2] = q;
                if (rest >= 1) m[1]++;
                if (rest == 2) m[2]++;
            } else if (n < 1500) {
                const int32_t q = n / 4, rest = n - 4 * q;
                m[0] = m[1] = m[2] = m[3] = q;
                if (rest >= 1) m[1]++;
                if (rest >= 2) m[2]++;
                if (rest == 3) m[3]++;
            } else {
                for (int32_t t = 0; t < MAX_SUBSETS; t++) m[t] = SUBSET_ROWS;
            }
            int32_t merged = 0;
            for (int32_t t = 0; t < MAX_SUBSETS; t++) merged += m[t];
            first_size = static_cast<int32_t>(m[0] * percen);
            // The requested trials are shared among the subsets: 500 over five subsets makes 100
            // for each.
            ntrial = static_cast<int32_t>(static_cast<float>(nsamp) / g);
            tab.assign(2 * static_cast<size_t>(merged), 0);
            int32_t kmax = MAX_SUBSETS;
            vexalrdraw_(tab.data(), &n, &seed, &merged, m.data(), &g, &kmax);
            // The seed restarts after the partition is drawn, so the trials do not depend on where
            // that draw left it.
            seed = 0;
        }
        // The tables have room for all five lists even without a partition. Filling the means with
        // EMPTY is what makes the slots read as unused.
        ctab1.assign(5 * SLOTS * COV_COLUMNS, 0);
        mtab1.assign(5 * SLOTS * MAX_P, EMPTY);
        ctab2.assign(SLOTS * COV_COLUMNS, 0);
        mtab2.assign(SLOTS * MAX_P, EMPTY);
        itab.assign(2 * SLOTS * MAX_SUBSETS, NO_OBJECTIVE);
        flags.assign(MAX_SUBSETS, 1);
    }
    // The whole data on a hyperplane, or h = n: the classical covariance.
    for (int32_t i = 0; i < n; i++) iwork1[i] = i + 1;
    cov_of(x, n, iwork1, n);
    bool zero_sd = false;
    for (int32_t j = 0; j < p; j++) zero_sd = zero_sd || sd[j] == 0;
    double dt = 0;
    if (zero_sd || !invert(ccov.data(), cinv.data(), dt)) {
        exact_fit(cmean.data(), ccov.data(), MCD_ALL_ON_HYPERPLANE);
        return;
    }
    if (h >= n) {
        *det = dt;
        return;
    }
    if (!standardise()) return;
    // First stage.
    if (!part) {
        use_data(x, n, n, first_size);
        if (enumerate) {
            for (int32_t j = 0; j < p + 1; j++) iwork2[j] = j + 1;
            // Sets the positions to 1..p, p, one short of the first combination: 1, 2, 2 for p =
            // 2, which the first vexalgenpn_ call can advance to 1, 2, 3.
            iwork2[p] = p;
        }
        for (trial_no = 1; trial_no <= ntrial; trial_no++) {
            if (enumerate)
                vexalgenpn_(&n, &p1, iwork2);
            else
                vexalrangen_(&n, &p1, iwork2, &seed);
            if (first_trial(enumerate) == outcome::ended) return;
        }
    } else {
        xm.assign(static_cast<size_t>(MERGED_ROWS) * p, 0);
        for (s = 0; s < g; s++) {
            int32_t r = 0;
            for (size_t c = 0; c < tab.size() / 2; c++) {
                if (tab[2 * c + 1] != s + 1) continue;
                const int64_t obs = tab[2 * c] - 1;
                // xm keeps a leading dimension of 1500 whatever the subset size, and use_data is
                // given the same value. Each subset overwrites the one before.
                for (int32_t j = 0; j < p; j++) xm[r + static_cast<int64_t>(j) * MERGED_ROWS] = x[obs + static_cast<int64_t>(j) * n];
                r++;
            }
            *count = 0;
            use_data(xm.data(), MERGED_ROWS, subset_size[s], first_size);
            for (trial_no = 1; trial_no <= ntrial; trial_no++) {
                vexalrangen_(&nc, &p1, iwork2, &seed);
                if (first_trial(false) == outcome::ended) return;
            }
        }
        // Merging stage: the subsets' solutions on all merged rows.
        st = stage::merge;
        const int32_t merged = static_cast<int32_t>(tab.size() / 2);
        for (int32_t c = 0; c < merged; c++) {
            const int64_t obs = tab[2 * c] - 1;
            for (int32_t j = 0; j < p; j++) xm[c + static_cast<int64_t>(j) * MERGED_ROWS] = x[obs + static_cast<int64_t>(j) * n];
        }
        // The shared list uses the trial and objective entries of the first subset, so they are
        // cleared before merging. The subset solutions stay readable, because slot_trial takes
        // only means and covariances from them.
        for (int32_t k = 0; k < 2 * SLOTS * g; k++) itab[k] = NO_OBJECTIVE;
        *count = 0;
        use_data(xm.data(), MERGED_ROWS, merged, static_cast<int32_t>(merged * percen));
        for (s = 0; s < g; s++)
            for (trial_no = 1; trial_no <= SLOTS; trial_no++) {
                outcome out;
                if (!slot_trial(subset_list(s), s, trial_no, out)) break;
                if (out == outcome::ended) return;
            }
    }
    // Final stage on all observations.
    st = stage::final;
    const int64_t np = static_cast<int64_t>(n) * p;
    // Fewer steps for larger data: n * p = 250000 gives 10 - 1 = 9, a million gives 2, and
    // anything above gives 1.
    kstep = np <= 100000 ? 100 : np > 1000000 ? 1 : 10 - static_cast<int32_t>((np - 100001) / 100000);
    use_data(x, n, n, h);
    bestdet = NO_OBJECTIVE;
    // Above 5000 observations only the best stored solution is carried through.
    const int32_t starts = n <= 5000 ? SLOTS : 1;
    for (trial_no = 1; trial_no <= starts; trial_no++) {
        outcome out;
        if (!slot_trial(shared_list(), 0, trial_no, out)) break;
        if (out == outcome::ended) return;
    }
    // Results in the unstandardised scale.
    double prod = 1;
    for (int32_t j = 0; j < p; j++) {
        center[j] = bmean[j] * mad[j] + med[j];
        // Scaling column j by mad[j] multiplies the determinant by its square, so scales 2 and 3
        // give a factor of 36.
        prod *= mad[j] * mad[j];
        for (int32_t i = 0; i < p; i++) rawcov[i + static_cast<int64_t>(j) * p] = bcov[i + static_cast<int64_t>(j) * p] * mad[i] * mad[j];
    }
    *det = bestdet * prod;
    // Matches the median distance to the chi-square median. For p = 2 and medd = 2.77258, c is 2,
    // and a distance of 10 becomes 5, under the cut of 7.37776.
    const double c = medd / chisq_median(p);
    for (int64_t e = 0; e < pp; e++) {
        cov_out[e] = c * rawcov[e];
        // Dividing the inverse by c corresponds to multiplying the covariance by c. It stays in
        // the standardised scale, because x is still scaled when the weights are computed.
        binv[e] /= c;
    }
    use_data(x, n, n, h);
    mahalanobis(bmean.data(), binv.data(), dist.data());
    const double cut = stored(chisq_upper[p - 1]);
    for (int32_t i = 0; i < n; i++) weights[i] = dist[i] <= cut;
    std::vector<double> m(bmean), cv(bcov);
    // Called for its effect on x, so the copies of mean and covariance are discarded. It must
    // follow the weights, whose distances need the scaled columns.
    transfo_(cv.data(), m.data(), x, med.data(), mad.data(), &p, &n);
    standardised = false;
}

}  // namespace

extern "C" {

void vexalstore1_(const int32_t *p, double *ctab, double *mtab, const int32_t *, const int32_t *, const int32_t *,
                  const double *cov, const double *mean, const int32_t *i, const int32_t *rows, const int32_t *s,
                  double *itab, const int32_t *count) {
    // s counts from 1, so list 3 starts at row 20 of the tables and at entry 40 of itab.
    const list_view L{ctab, mtab, itab + 2 * SLOTS * (*s - 1), *rows, SLOTS * (*s - 1), *p};
    L.put(0, mean, cov, *i, *count);
}

void vexalstore2_(const int32_t *p, double *ctab, double *mtab, const int32_t *, const int32_t *, const int32_t *,
                  const double *cov, const double *mean, const int32_t *i, double *itab, const int32_t *count) {
    // Uses the first plane of itab, the same one vexalstore1_ uses for s = 1.
    const list_view L{ctab, mtab, itab, SLOTS, 0, *p};
    L.put(0, mean, cov, *i, *count);
}

void vexalfastmcd_(double *x, const int32_t *n, const int32_t *p, const int32_t *h, const int32_t *nsamp,
                   double *rawcov, double *center, int32_t *best, double *det, int32_t *weights, int32_t *status,
                   double *coef, int32_t *count, double *cov, const int32_t *lwork, int32_t *iwork1, int32_t *iwork2,
                   int32_t *iwork3, double *dwork1, double *dwork2, double *dwork3, double *dwork4, double *dwork5) {
    if (*p > MAX_P) {
        *status = MCD_TOO_MANY_VARIABLES;
        *count = MAX_P;
        return;
    }
    // The work arrays are indexed up to n, so a shorter length is reported through status before
    // they are touched.
    if (*lwork < *n) {
        *status = MCD_SHORT_WORK;
        *count = *lwork;
        return;
    }
    mcd_search m{x,     *n,     *p,     *h,      *nsamp, rawcov, center, best,   det,    weights, status, coef,
                 count, cov,    iwork1, iwork2, iwork3, dwork1, dwork2, dwork3, dwork4, dwork5};
    m.run();
}

void S_fastmcd(double *x, const int32_t *n, const int32_t *p, const int32_t *h, const int32_t *nsamp, double *rawcov,
               double *center, int32_t *best, double *det, int32_t *weights, int32_t *status, double *coef,
               int32_t *count, double *cov, const int32_t *lwork) {
    evaluator_record *ev = S_evaluator;
    if (*p + 1 > *n) s_error(ev, "S_fastmcd: %d variables need more than %d observations", *p, *n);
    // The lower limit uses integer division: n = 11 accepts h from 5 to 11.
    if (*h < *n / 2 || *h > *n) s_error(ev, "S_fastmcd: h = %d must lie between %d and %d", *h, *n / 2, *n);
    // The buffers cover at least n entries, but the caller's lwork is passed on unchanged, so a
    // value below n still ends with the short-work status.
    const int64_t len = std::max<int64_t>(*lwork, *n);
    std::vector<int32_t> iw(3 * len, 0);
    std::vector<double> dw(5 * len, 0);
    vexalfastmcd_(x, n, p, h, nsamp, rawcov, center, best, det, weights, status, coef, count, cov, lwork, iw.data(),
                  iw.data() + len, iw.data() + 2 * len, dw.data(), dw.data() + len, dw.data() + 2 * len,
                  dw.data() + 3 * len, dw.data() + 4 * len);
}

}  // extern "C"
