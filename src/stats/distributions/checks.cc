// Parameter and probability checks of the distribution entries.
#include "stats/distributions/checks.h"

#include <S.h>

#include <cmath>

#include "core/core.h"
#include "stats/distributions/distributions_state.h"

namespace {

// Kinds of check_interval.
enum interval_kind : int {
    INTERVAL_OPEN = 0,        // lo < x < hi
    INTERVAL_OPEN_LEFT = 1,   // lo < x <= hi
    INTERVAL_OPEN_RIGHT = 2,  // lo <= x < hi
    INTERVAL_CLOSED = 4,      // lo <= x <= hi
};

inline int na_code(const double *v) { return kernel_na_code_double(v); }

// Marks an element bad: NA stays NA, anything else becomes NaN.
inline void mark_bad(double *v, evaluator_record *ev) {
    // An ordinary number has code 0, so the added 2 is what makes the code passed on nonzero for
    // it.
    set_na3(v, S_MODE_DOUBLE, na_code(v) | 2, ev);
}

bool in_interval(double x, double lo, double hi, int kind) {
    switch (kind) {
    case INTERVAL_OPEN: return lo < x && x < hi;
    case INTERVAL_OPEN_LEFT: return lo < x && x <= hi;
    case INTERVAL_OPEN_RIGHT: return lo <= x && x < hi;
    case INTERVAL_CLOSED: return lo <= x && x <= hi;
    // A kind outside the enum accepts every number, so check_interval then marks only missing
    // values.
    default: return true;
    }
}

// For parameters that may be any number: nothing is marked and no warning given. One missing value
// settles the flag, so the scan stops there.
void check_na_only(const double *v, long n) {
    for (long i = 0; i < n; i++)
        if (na_code(v + i)) {
            distributions_st().dist_na_seen = 1;
            return;
        }
}

// Missing values only raise the flag here; the warning is kept for values <= 0, unlike the integer
// and interval checks, where a missing value also counts as a failure.
void check_positive(double *v, long n, evaluator_record *ev) {
    distributions_state &st = distributions_st();
    bool failed = false;
    for (long i = 0; i < n; i++) {
        if (na_code(v + i)) {
            st.dist_na_seen = 1;
        } else if (v[i] <= 0) {
            mark_bad(v + i, ev);
            failed = true;
        }
    }
    if (failed) {
        st.dist_na_seen = 1;
        s_warning(ev, "One or more nonpositive parameters");
    }
}

// Of 3, 0 and 2.5 only 3 passes: 0 is not above 0, and 2.5 differs from its floor 2.
void check_positive_integers(double *v, long n, evaluator_record *ev) {
    bool failed = false;
    for (long i = 0; i < n; i++)
        if (na_code(v + i) || !(v[i] > 0) || std::floor(v[i]) != v[i]) {
            mark_bad(v + i, ev);
            failed = true;
        }
    if (failed) {
        distributions_st().dist_na_seen = 1;
        s_warning(ev, "One or more parameters not positive integers");
    }
}

void check_interval(double *v, long n, double lo, double hi, int kind, evaluator_record *ev) {
    bool failed = false;
    for (long i = 0; i < n; i++)
        if (na_code(v + i) || !in_interval(v[i], lo, hi, kind)) {
            mark_bad(v + i, ev);
            failed = true;
        }
    if (!failed) return;
    distributions_st().dist_na_seen = 1;
    switch (kind) {
    case INTERVAL_OPEN: s_warning(ev, "One or more parameters not in (%g,%g)", lo, hi); break;
    case INTERVAL_OPEN_LEFT: s_warning(ev, "One or more parameters not in (%g,%g]", lo, hi); break;
    case INTERVAL_OPEN_RIGHT: s_warning(ev, "One or more parameters not in [%g,%g)", lo, hi); break;
    default: s_warning(ev, "One or more parameters not in [%g,%g]", lo, hi); break;
    }
}

// Requires min < max strictly, so equal bounds fail too. When one side is a single value, the
// offending elements of the other side are marked in place; when both are vectors, the result
// slots are marked instead.
void check_unif_bounds(double *min, long nmin, double *max, long nmax, double *result, long n,
                       evaluator_record *ev) {
    bool failed = false;
    if (nmax == 1) {
        // A missing single bound already spoils every pairing, so the other vector is left as it
        // is and only the warning and flag follow.
        if (na_code(max)) {
            failed = true;
        } else {
            for (long i = 0; i < nmin; i++)
                if (na_code(min + i) || min[i] >= max[0]) {
                    mark_bad(min + i, ev);
                    failed = true;
                }
        }
    } else if (nmin == 1) {
        if (na_code(min)) {
            failed = true;
        } else {
            for (long i = 0; i < nmax; i++)
                if (na_code(max + i) || max[i] <= min[0]) {
                    mark_bad(max + i, ev);
                    failed = true;
                }
        }
    } else {
        // A recycled bound can be bad in one pairing and good in another, so the parameters stay
        // untouched. With min 0, 5 and max 1, 2, 9, 9 the pairs are (0,1), (5,2), (0,9), (5,9),
        // and only result[1] becomes NaN.
        for (long i = 0; i < n; i++) {
            const double *lo = min + i % nmin, *hi = max + i % nmax;
            if (na_code(lo) || na_code(hi)) {
                distributions_st().dist_na_seen = 1;
            } else if (*lo >= *hi) {
                result[i] = dNaN;
                failed = true;
            }
        }
    }
    if (failed) {
        distributions_st().dist_na_seen = 1;
        s_warning(ev, "One or more illegal intervals");
    }
}

}  // namespace

// Recycles p over the n result slots and never changes p. Slots with a probability strictly
// between 0 and 1 are not written; the infinities at the ends raise neither flag nor warning.
void check_probabilities(int code, const double *p, long np, double *result, long n,
                         evaluator_record *ev) {
    bool failed = false;
    const bool finite_top = code == 1 || code == 12 || code == 14;
    for (long i = 0; i < n; i++) {
        const double *pi = p + i % np;
        // Missing values must be tested first: a NaN fails every comparison below and would leave
        // its slot unwritten.
        if (int c = na_code(pi)) {
            set_na3(result + i, S_MODE_DOUBLE, c, ev);
            distributions_st().dist_na_seen = 1;
        } else if (*pi < 0 || *pi > 1) {
            result[i] = dNaN;
            failed = true;
        } else if (*pi == 0) {
            result[i] = dNegInf;
        } else if (*pi == 1 && !finite_top) {
            result[i] = dPosInf;
        }
    }
    if (failed) {
        distributions_st().dist_na_seen = 1;
        s_warning(ev, "One or more illegal probabilities");
    }
}

// Picks the checks by distribution code. Where both parameters are checked, the second check runs
// even if the first failed, so one call can warn twice.
void check_dist_params(int code, double *par1, long n1, double *par2, long n2, double *result,
                       long n, evaluator_record *ev) {
    switch (code) {
    case 1: case 5: case 17:
        check_positive(par1, n1, ev);
        check_positive(par2, n2, ev);
        break;
    case 2: case 7: case 8: case 9:
        check_na_only(par1, n1);
        check_positive(par2, n2, ev);
        break;
    case 3: case 4: case 6: case 11: case 13:
        check_positive(par1, n1, ev);
        break;
    case 10:
        check_interval(par1, n1, 0, 2, INTERVAL_OPEN_LEFT, ev);
        check_interval(par2, n2, -1, 1, INTERVAL_CLOSED, ev);
        break;
    // The one case that needs result and n, since bounds are judged in pairs and not one vector at
    // a time.
    case 12:
        check_unif_bounds(par1, n1, par2, n2, result, n, ev);
        break;
    case 14:
        check_positive_integers(par1, n1, ev);
        check_interval(par2, n2, 0, 1, INTERVAL_CLOSED, ev);
        break;
    // Only par1 is checked for this code; par2 is ignored, as it is for the codes that check par1
    // alone for positivity.
    case 15:
        check_interval(par1, n1, 0, 1, INTERVAL_OPEN, ev);
        break;
    case 16:
        check_positive_integers(par1, n1, ev);
        check_interval(par2, n2, 0, 1, INTERVAL_OPEN, ev);
        break;
    default:
        s_error(ev, "Unknown code (%d)", code);
    }
}
