// Adaptive bisection on [0, 1] for a range mapped from an infinite one,
// accelerated by Wynn's epsilon algorithm on the sequence of integral
// approximations.
#include <algorithm>
#include <cmath>

#include "numerical/elementary/elementary.h"
#include "numerical/optimisation/oned/oned.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/quad/quad.h"

namespace {

// Bisects the mapped range [0, 1] without ever calling the integrand: quad1i_ returns with code -1
// and the ends of one interval in work, and the caller puts the rule's results for both halves
// there and calls again. Between calls the search lives in the infinite_search cell and the
// caller's arrays, so both must come back unchanged. Wide intervals are bisected first; when they
// no longer matter, the running sum joins the epsilon table and dqelg_ extrapolates it. The exit
// picks between the extrapolated value and the plain sum of the list.
double machine(int32_t i) { return d1mach_(&i); }

void load_constants(infinite_search &s) {
    s.eps = machine(4);
    s.tiny = machine(1);
    s.big = machine(2);
    s.c1 = 1.0 + 100.0 * s.eps;
    s.c2 = 1000.0 * s.tiny;
}

}  // namespace

// Rewrites the table in place from its newest term, table(n), and keeps the candidate with the
// smallest error. n may come back smaller, so the caller must pass the same variable again.
void dqelg_(int32_t *n, double *table, double *result, double *error, double *last3,
            int32_t *calls) {
    double eps = machine(4), big = machine(2);
    auto t = [&](int32_t i) -> double & { return table[i - 1]; };
    ++*calls;
    *error = big;
    *result = t(*n);
    if (*n >= 3) {
        int32_t num = *n, m = (*n - 1) / 2, k = *n;
        // The newest term is parked two places up, so the table needs room for n + 2 entries.
        t(*n + 2) = t(*n);
        t(*n) = big;
        for (int32_t i = 1; i <= m; ++i) {
            double y0 = t(k - 2), y1 = t(k - 1), y2 = t(k + 2);
            double d2 = y2 - y1, d3 = y1 - y0;
            double th2 = std::max(std::fabs(y2), std::fabs(y1)) * eps;
            double th3 = std::max(std::fabs(y1), std::fabs(y0)) * eps;
            // Three neighbours that agree to rounding count as converged; going on would divide by
            // differences that are only noise.
            if (std::fabs(d2) <= th2 && std::fabs(d3) <= th3) {
                *result = y2;
                *error = std::max(std::fabs(d2) + std::fabs(d3), 5.0 * eps * std::fabs(*result));
                return;
            }
            double y3 = t(k);
            t(k) = y1;
            double d1 = y1 - y3, th1 = std::max(std::fabs(y1), std::fabs(y3)) * eps;
            double ss = 1.0 / d1 + 1.0 / d2 - 1.0 / d3;
            // A vanishing difference or a tiny ss would make 1 / ss meaningless, so the table is
            // cut to its first 2i - 1 entries; trouble at i = 1 leaves just one.
            if (std::fabs(d1) <= th1 || std::fabs(d2) <= th2 || std::fabs(d3) <= th3 ||
                std::fabs(ss * y1) <= 1e-4) {
                *n = 2 * i - 1;
                break;
            }
            double r = y1 + 1.0 / ss;
            t(k) = r;
            k -= 2;
            double q = std::fabs(d2) + std::fabs(r - y2) + std::fabs(d3);
            if (q <= *error) {
                *error = q;
                *result = r;
            }
        }
        // Holding n at 49 means the next term is number 50 and its parked copy 52, the last place
        // in the table.
        if (*n == 50) *n = 49;
        int32_t ib = num % 2 == 1 ? 1 : 2;
        // Moves every second entry down two places. With num = 5, entries 3, 5 and 7 go to 1, 3
        // and 5, which brings the parked term back to the end.
        for (int32_t i = 1; i <= m + 1; ++i, ib += 2) t(ib) = t(ib + 2);
        if (num != *n)
            for (int32_t i = 1, from = num - *n + 1; i <= *n; ++i, ++from) t(i) = t(from);
        // The error is measured against three earlier results, so the first three calls only store
        // theirs and report big, which quad1i_ cannot take as an improvement.
        if (*calls < 4) {
            last3[*calls - 1] = *result;
            *error = big;
        } else {
            *error = std::fabs(*result - last3[2]) + std::fabs(*result - last3[1]) +
                     std::fabs(*result - last3[0]);
            last3[0] = last3[1];
            last3[1] = last3[2];
            last3[2] = *result;
        }
    }
    *error = std::max(*error, 5.0 * eps * std::fabs(*result));
}

void quad1i_(double *work, int32_t *code, int32_t *count, int32_t *sign, int32_t *calls,
             int32_t *kappa, int32_t *nu, double *alpha, double *chi, double *absint,
             double *lambda, double *tau, double *sigma, double *rho, double *last3, double *table,
             double *lo, double *hi, double *est, double *err, int32_t *order, int32_t *rc,
             int32_t *flags) {
    infinite_search &s = optimisation_st().quad_infinite;
    int32_t &extrapolating = flags[0], &abandoned = flags[1];
    auto bound = [&](double of) { return std::max(s.abs_tol, s.rel_tol * std::fabs(of)); };
    auto load = [&] {
        load_constants(s);
        s.limit = std::trunc(work[0]);
        s.abs_tol = work[2];
        s.rel_tol = work[3];
    };
    int32_t j = static_cast<int32_t>(s.j), p = static_cast<int32_t>(s.p);
    enum { bisect, final_choice, sum_up, divergence, adjust } next;
    if (*code == 0) {
        load();
        *count = 1;
        rc[0] = rc[1] = rc[2] = 0;
        table[0] = est[0] = s.sum = *rho;
        lo[0] = 0.0;
        hi[0] = 1.0;
        err[0] = *alpha;
        order[0] = 1;
        double tol = bound(*rho);
        // An error already at rounding level for this integrand cannot be reduced by bisection.
        if (*alpha > tol && *alpha <= 100.0 * s.eps * *absint) {
            *code = 2;
            return;
        }
        // work[5] is the rule's deviation integral. An error equal to it means the estimate hit
        // its cap in rule15, so it is not accepted even when below the tolerance.
        if (*alpha == 0.0 || (*alpha != work[5] && *alpha <= tol)) {
            *code = 0;
            return;
        }
        *sign = std::fabs(*rho) >= (1.0 - 50.0 * s.eps) * *absint ? 1 : -1;
        s.emax = s.errsum = *alpha;
        extrapolating = abandoned = 0;
        *alpha = s.big;
        j = p = 1;
        *calls = 0;
        *kappa = 0;
        *nu = 2;
        if (*count >= s.limit) {
            *code = 1;
            next = sum_up;
        } else {
            next = bisect;
        }
    } else if (*code == -2) {
        load();
        s.errsum = *alpha;
        *alpha = s.big;
        j = order[0];
        s.emax = err[j - 1];
        if (*count >= s.limit) {
            *code = 1;
            next = sum_up;
        } else {
            next = bisect;
        }
    } else if (*code == -1) {
        double s1 = work[0], e1 = work[1], d1 = work[3];
        double s2 = work[4], e2 = work[5], d2 = work[7];
        double s12 = s1 + s2, e12 = e1 + e2;
        // Both sums are updated by differences: the interval's old share goes out and the halves'
        // shares come in. This must precede the overwriting of est[j - 1] and the sort's change of
        // emax.
        s.errsum += e12 - s.emax;
        s.sum += s12 - est[j - 1];
        // A capped error says nothing about roundoff, so the counters move only when neither half
        // has one.
        if (!(e1 == d1 || e2 == d2)) {
            if (std::fabs(est[j - 1] - s12) <= 1e-5 * std::fabs(s12) && e12 >= 0.99 * s.emax)
                ++rc[extrapolating & 1 ? 1 : 0];
            if (*count > 10 && e12 > s.emax) ++rc[2];
        }
        int32_t n = *count;
        est[j - 1] = s1;
        est[n - 1] = s2;
        double tol = bound(s.sum);
        if (rc[2] >= 20 || rc[0] + rc[1] >= 10) *code = 2;
        // Stops when the ends are so close to the midpoint that further halving is lost in
        // rounding; c2 keeps the test usable for a midpoint near 0.
        if (std::max(std::fabs(s.a1), std::fabs(s.b2)) <= s.c1 * (std::fabs(s.a2) + s.c2))
            *code = 4;
        // The half with the larger error stays at j and the other goes to n, as q1dsrt_ assumes.
        // Ends not assigned here are already right: for e2 > e1, hi[j - 1] still holds b2.
        if (e2 > e1) {
            lo[j - 1] = s.a2;
            lo[n - 1] = s.a1;
            hi[n - 1] = s.b1;
            est[j - 1] = s2;
            est[n - 1] = s1;
            err[j - 1] = e2;
            err[n - 1] = e1;
        } else {
            lo[n - 1] = s.a2;
            hi[j - 1] = s.b1;
            hi[n - 1] = s.b2;
            err[j - 1] = e1;
            err[n - 1] = e2;
        }
        q1dsrt_(count, &j, &s.emax, err, order, &p);
        bool go_on = true;  // true: to Continue
        if (s.errsum <= tol) {
            *code = 0;
            next = sum_up;
            go_on = false;
        } else if (*code > 0) {
            next = final_choice;
            go_on = false;
        } else if (n == 2) {
            *sigma = 0.375;
            *lambda = s.errsum;
            *tau = tol;
            // The table now holds the whole-range estimate and the first bisected sum, so the
            // first extrapolation has the three terms dqelg_ needs.
            table[1] = s.sum;
        } else if (!(abandoned & 1)) {
            *lambda -= s.errbis;
            // lambda follows the error left on intervals wider than sigma, so the halves count
            // again only while they are that wide.
            if (std::fabs(s.b1 - s.a1) > *sigma) *lambda += e12;
            bool extrapolate = true;
            if (!(extrapolating & 1)) {
                // With sigma = 0.375 a half (0.5) is still wide and a quarter (0.25) is not, so
                // extrapolation waits until the worst interval is narrow.
                if (std::fabs(hi[j - 1] - lo[j - 1]) > *sigma)
                    extrapolate = false;
                else {
                    extrapolating = -1;
                    p = 2;
                }
            }
            if (extrapolate && !(rc[1] >= 5 || *lambda <= *tau)) {
                // Walks down the order list for an interval that is still wide and bisects that
                // one first; p remembers the place for the next sort.
                for (int32_t k = p, last = n; k <= last; ++k) {
                    j = order[p - 1];
                    s.emax = err[j - 1];
                    if (std::fabs(hi[j - 1] - lo[j - 1]) > *sigma) {
                        extrapolate = false;
                        break;
                    }
                    ++p;
                }
            }
            if (extrapolate) {
                ++*nu;
                table[*nu - 1] = s.sum;
                double rho_e, alpha_e;
                dqelg_(nu, table, &rho_e, &alpha_e, last3, calls);
                ++*kappa;
                // kappa counts extrapolations since the last improvement. More than five, with an
                // error far below the plain sum's, ends the search.
                if (*kappa > 5 && *alpha < 0.001 * s.errsum) *code = 5;
                bool finished = false;
                if (alpha_e < *alpha) {
                    *kappa = 0;
                    *alpha = alpha_e;
                    *rho = rho_e;
                    *chi = *lambda;
                    *tau = bound(rho_e);
                    finished = *alpha <= *tau;
                }
                if (finished) {
                    next = final_choice;
                    go_on = false;
                } else {
                    // A table cut to one entry cannot extrapolate, so the search goes on as plain
                    // bisection.
                    if (*nu == 1) abandoned = -1;
                    if (*code == 5) {
                        next = final_choice;
                        go_on = false;
                    } else {
                        // Starts the next level from the largest error again, with sigma halved:
                        // after 0.375 comes 0.1875, and widths of 0.125 count as narrow.
                        j = order[0];
                        s.emax = err[j - 1];
                        extrapolating = 0;
                        p = 1;
                        *sigma *= 0.5;
                        *lambda = s.errsum;
                    }
                }
            }
        }
        if (go_on) {
            if (n < s.limit) {
                next = bisect;
            } else {
                *code = 1;
                next = final_choice;
            }
        }
    } else {
        *code = 4;
        return;
    }

    if (next == bisect) {
        // Kept apart because the next sort overwrites emax before lambda is reduced by this error.
        s.errbis = s.emax;
        ++*count;
        s.j = j;
        s.p = p;
        s.a1 = lo[j - 1];
        s.b2 = hi[j - 1];
        s.b1 = s.a2 = (s.a1 + s.b2) * 0.5;
        work[0] = s.a1;
        work[1] = s.b2;
        *code = -1;
        return;
    }
    s.j = j;
    s.p = p;
    if (next == final_choice) {
        *code = std::max(*code, 0);
        // alpha still at big means no extrapolation was ever accepted, so only the sum can be
        // returned.
        if (*alpha == s.big) {
            next = sum_up;
        } else if (*code == 0 && rc[1] < 5) {
            next = divergence;
        } else {
            if (rc[1] >= 5) *alpha += *chi;
            if (*code == 0) *code = 3;
            // Compares relative errors, or absolute ones if either value is zero. With alpha 1e-6
            // on rho 2 and errsum 1e-4 on sum 1, 5e-7 beats 1e-4 and the extrapolation stays.
            if (*rho != 0.0 && s.sum != 0.0)
                next = *alpha / std::fabs(*rho) > s.errsum / std::fabs(s.sum) ? sum_up : divergence;
            else if (*alpha > s.errsum)
                next = sum_up;
            else
                next = s.sum == 0.0 ? adjust : divergence;
        }
    }
    if (next == divergence) {
        // For an integrand of mixed sign, values small beside absint come from cancellation, so
        // their ratio is no evidence of divergence and the test is skipped.
        if (!(*sign == -1 && std::max(std::fabs(*rho), std::fabs(s.sum)) <= 0.01 * *absint)) {
            double ratio = *rho / s.sum;
            if (std::fabs(s.sum) < s.errsum || ratio < 0.01 || ratio > 100.0) *code = 6;
        }
    } else if (next == sum_up) {
        // Adds the list afresh, free of the rounding that the running sum gathered.
        double total = 0.0;
        for (int32_t k = 0; k < *count; ++k) total += est[k];
        *rho = total;
        *alpha = s.errsum;
    }
    // The internal codes 3 to 6 leave as 2 to 5, so roundoff met in extrapolation shares code 2
    // with ordinary roundoff.
    if (*code > 2) --*code;
}

// The cell is handled as a flat run of doubles, which is why even j and p are converted on use; a
// field of another type would break this view.
void quad1i_state_(double *s, int32_t *n, const int32_t *dir) {
    constexpr int32_t size = sizeof(infinite_search) / sizeof(double);
    kelb::optim::copy_state(reinterpret_cast<double *>(&optimisation_st().quad_infinite), size, s, n, dir);
}
