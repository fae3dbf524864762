// Powell's conjugate-direction minimiser for the censored-data fit: line
// searches by parabolas through three points along each direction, the
// iteration's total move replacing the direction of largest decrease when
// Powell's test allows.  Steps are measured in units of the accuracies E;
// a step size that reaches 1e30 restarts the search with four times the
// step scale, twenty times at most.
#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/survival/censored_fit.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/censored_likelihood.h"
#include "stats/survival/survival_state.h"

double censored_objective(const censored_problem &p, const double *full, int32_t nparm, double q) {
    const int32_t nty = p.nty;
    return flike_(p.y, p.xnew, p.codes, p.weights, &nty, p.ty, p.tcodes, &p.nrow, &p.nter, &p.ny, p.dvec, p.tmat,
                  p.beta, &p.kdist, full, &nparm, &q);
}

void rdesc_(const float *y, const float *w, const int32_t *n, double *mean, double *sd) {
    double sw = 0, swy = 0;
    for (int32_t i = 0; i < *n; i++) {
        sw += w[i];
        swy += w[i] * y[i];
    }
    *mean = swy / sw;
    double ss = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < *n; i++) {
        ss += w[i] * (y[i] - *mean) * (y[i] - *mean);
        k += w[i] > 0;
    }
    *sd = std::sqrt(ss / (sw - 1));
    // Weights that are not frequencies (a total of 1 or less) would leave no
    // spread: they are taken as proportions of the k weighted rows.
    if (!(std::isfinite(*sd) && *sd > 0) && k > 1) *sd = std::sqrt(ss / (sw * (k - 1) / k));
    if (!(std::isfinite(*sd) && *sd > 0)) *sd = 1;
}

void put_(double *full, const double *free, const double *tmpl, const int32_t *lfix, const int32_t *n) {
    int32_t k = 0;
    for (int32_t i = 0; i < *n; i++) full[i] = censored_true(lfix[i]) ? tmpl[i] : free[k++];
}

void piter_(const float *, const double *tmpl, const double *free, double *full, const int32_t *lfix, const int32_t *n,
            const double *q, const double *dvec, const double *tmat, double *beta, const int32_t *, const int32_t *,
            const int32_t *, const int32_t *) {
    put_(full, free, tmpl, lfix, n);
    combet_(full, dvec, tmat, n, beta);
    beta[0] -= *q * std::exp(full[*n - 1]);
}

namespace {

enum class line_mode { normal, new_start, new_direction };
enum class step_state { first, secant, outer, inner, third };

}  // namespace

void powsss_(double *x, const float *e, int32_t n, double q, float *f, float escale, int32_t iprint, int32_t icon,
             bool soft, int32_t maxit, const int32_t *lfix, const censored_problem &p, int32_t *ierfit) {
    bool &soft_switch = survival_st().censored_soft;
    double S = escale;
    *ierfit = 0;
    int32_t r = 1;
    double mean, sd;
    rdesc_(p.y, p.weights, &p.nrow, &mean, &sd);
    std::vector<double> X, E, full(x, x + n);
    for (int32_t i = 0; i < n; i++)
        if (!censored_true(lfix[i])) {
            X.push_back(x[i]);
            E.push_back(sd * e[i]);
        }
    const int32_t N = static_cast<int32_t>(X.size());
    // A line search that stalls in rounding could step without end: the
    // evaluations are bounded by what the iteration limit allows.
    long evaluations = 0;
    const long evaluation_cap = 1000L + 200L * (N + 1) * std::max<int32_t>(maxit, 1);
    auto fn = [&](const std::vector<double> &v) {
        evaluations++;
        put_(full.data(), v.data(), x, lfix, &n);
        return censored_objective(p, full.data(), n, q);
    };
    double F = 0;
    std::vector<double> lambda(N), u(static_cast<size_t>(N) * N), w(N);
    auto dir = [&](int32_t L) { return u.data() + static_cast<size_t>(L) * N; };  // 0-based line
    double m = 0, rho = 0, Fp = 0, Fh = 0, Delta = 0, kappa = 0, Fit = 0, Fprev = 0;
    double lam = 0, alpha = 0, delta = 0, dmax = 0, d = 0, dl = 0, a = 0, b = 0, c = 0, Fa = 0, Fb = 0, Fc = 0;
    double di = 0, Fi = 0, A = 0, B = 0;
    int32_t t = 0, L = 0, Lstar = 0;
    bool secant_rule = false;
    // Confirmation (icon other than 1): at the first convergence the point
    // is kept in xc and the search goes on from a point 10 E away; at the
    // next convergence the two ends decide one last direction.  pending:
    // a confirmation is under way; confirming: its perturbed first
    // iteration, or its last direction, is being searched.
    bool pending = false, confirming = false;
    std::vector<double> xc;
    double Fkeep = 0;
    line_mode mode = line_mode::normal;
    step_state state = step_state::first;
    auto move = [&](double by) {
        const double *ul = dir(L);
        for (int32_t k = 0; k < N; k++) X[k] += by * ul[k];
    };
    auto measure = [&]() {
        double k = 0;
        for (int32_t j = 0; j < N; j++) k = std::fmax(k, std::fabs(w[j] / E[j]));
        return k;
    };

    if (N == 0) {
        F = fn(X);
        goto finish;
    }
    if (!censored_true(lfix[n - 1])) E[N - 1] = e[n - 1];

start:
    m = 0.1 * S;
    Fit = 1e35;
    soft_switch = soft;
    rho = 0.05 / S;
    for (int32_t l = 0; l < N; l++) {
        double *ul = dir(l);
        for (int32_t k = 0; k < N; k++) ul[k] = k == l ? std::fabs(E[l]) : 0;
        lambda[l] = S;
    }
    t = 1;
    secant_rule = false;
    pending = confirming = false;
    F = fn(X);
    Fkeep = 2 * std::fabs(F);

iteration:
    mode = line_mode::normal;
    Fp = F;
    Delta = 0;
    Lstar = 1;
    w = X;  // the iteration's start
    L = 0;

line:
    lam = lambda[L];
    alpha = lam * rho;
    delta = std::fmax(std::fmin(m, 0.1 * lam), 20 * alpha);
    dmax = 10 * delta;
    if (mode == line_mode::normal) {
        dl = 0;
        d = delta;
        Fprev = F;
        a = 0, Fa = F;
        state = step_state::first;
        goto step;
    }
    // The new direction's search starts from three known points.
    dl = 1;
    dmax = 5;
    a = -1, Fa = Fp;
    b = 0, Fb = Fh;
    c = 1, Fc = F;
    goto parabola;

step:
    // An undefined step (the objective undefined) ends like an overflow.
    if (!std::isfinite(d)) goto overflow;
    if (evaluations > evaluation_cap) {
        *ierfit = 2;
        goto finish;
    }
    move(d - dl);
    dl = d;
    F = fn(X);
    switch (state) {
        case step_state::first:
            if (F < Fa) {
                b = d, Fb = F;
                goto third_point;
            }
            if (F == Fa) {
                if (std::fabs(d) <= lam) {
                    d = 2 * d;
                    goto step;
                }
                *ierfit = 1;
                goto finish;
            }
            b = a, Fb = Fa;
            a = d, Fa = F;
            goto third_point;
        case step_state::secant:
            if (F < Fa) {
                c = b, Fc = Fb;
                b = d, Fb = F;
                goto parabola;
            }
            d = 2 * b - a;
            state = step_state::third;
            goto step;
        case step_state::outer:
            if (F <= Fb) {
                c = b, Fc = Fb;
                b = d, Fb = F;
            } else {
                a = d, Fa = F;
            }
            goto parabola;
        case step_state::inner:
            if (F < Fb) {
                a = b, Fa = Fb;
                b = d, Fb = F;
            } else {
                c = d, Fc = F;
            }
            goto parabola;
        case step_state::third:
            c = d, Fc = F;
            goto parabola;
    }

parabola:
    A = (b - c) * (Fa - Fc);
    B = (c - a) * (Fb - Fc);
    if ((A + B) * (a - c) <= 0) {
        a = b, Fa = Fb;
        b = c, Fb = Fc;
        goto bound;
    }
    d = 0.5 * (A * (b + c) + B * (a + c)) / (A + B);
    if (Fb > Fc) {
        di = c, Fi = Fc;
    } else {
        di = b, Fi = Fb;
    }
    if (mode == line_mode::new_start) {
        mode = line_mode::new_direction;
        goto placing;
    }
    if (std::fabs(d - di) <= alpha || std::fabs(d - di) <= 0.03 * std::fabs(d)) goto accept;
    goto placing;

third_point:
    if (!secant_rule) {
        d = 2 * b - a;
        state = step_state::third;
        goto step;
    }
    d = 0.5 * (a + b - (Fa - Fb) / (a - b));
    state = step_state::secant;
    if ((a - d) * (d - b) >= 0) goto step;
    goto limit;

placing:
    if ((a - c) * (c - d) >= 0) {
        a = b, Fa = Fb;
        b = c, Fb = Fc;
        goto limit;
    }
    state = (b - d) * (d - c) < 0 ? step_state::outer : step_state::inner;
    goto step;

limit:
    state = step_state::third;
    if (std::fabs(d - b) <= dmax) goto step;

bound:
    d = b - a >= 0 ? b + dmax : b - dmax;
    state = step_state::third;
    dmax *= 2;
    m *= 2;
    if (std::fabs(m) >= 1e30 || std::fabs(dmax) >= 1e30) goto overflow;
    if (dmax > lam) dmax = lam;
    goto step;

accept : {
    F = Fi;
    move(di - dl);
    double g = std::sqrt(std::fabs((c - b) * (c - a) * (a - b) / (A + B)));
    if (!(g > 0)) g = 1e-10;
    double *ul = dir(L);
    for (int32_t k = 0; k < N; k++) ul[k] *= g;
    lambda[L] /= g;
    L++;
    if (iprint > 0 && p.beta) {
        const float fl = static_cast<float>(-F);
        const int32_t it = t, nf = static_cast<int32_t>(evaluations);
        piter_(&fl, x, X.data(), full.data(), lfix, &n, &q, p.dvec, p.tmat, p.beta, &p.nrow, &p.nter, &it, &nf);
    }
    if (mode == line_mode::new_direction) {
        kappa *= 1 + di;
        if (confirming) {
            // the last direction of a confirmation decides
            if (kappa <= 0.1) goto finish;
            pending = confirming = false;
            goto next_iteration;
        }
        goto converged;
    }
    if (Fprev - F >= Delta) {
        Delta = Fprev - F;
        Lstar = L;  // one past the line of largest decrease
    }
    if (L < N) goto line;
}
    if (confirming) {
        // the perturbed point's first iteration ends without the move test
        confirming = false;
        goto next_iteration;
    }

    // The end of an iteration: try the total move.
end_of_lines:
    Fh = F;
    for (int32_t k = 0; k < N; k++) {
        w[k] = X[k] - w[k];
        X[k] += w[k];
    }
    F = fn(X);
    if (confirming) goto replace;
    if (Fp - F > 0) {
        const double D = 2 * (Fp + F - 2 * Fh) / ((Fp - F) * (Fp - F));
        if (D * (Fp - Fh - Delta) * (Fp - Fh - Delta) - Delta < 0) goto replace;
    }
    for (int32_t k = 0; k < N; k++) X[k] -= w[k];
    F = Fh;
    kappa = measure();
    goto converged;

replace:
    for (int32_t l = Lstar - 1; l < N - 1; l++) {
        double *to = dir(l), *from = dir(l + 1);
        for (int32_t k = 0; k < N; k++) to[k] = from[k];
        lambda[l] = lambda[l + 1];
    }
    {
        double *un = dir(N - 1);
        for (int32_t k = 0; k < N; k++) un[k] = w[k];
    }
    kappa = measure();
    m = 1;
    lambda[N - 1] = S / kappa;
    L = N - 1;
    mode = line_mode::new_start;
    goto line;

converged:
    if (kappa <= 0.1) {
        if (icon == 1) goto finish;
        if (!pending) {
            pending = confirming = true;
            xc = X;
            for (int32_t k = 0; k < N; k++) X[k] += 10 * E[k];
            Fkeep = F;
            F = fn(X);
            m = 0;
            goto count_iteration;
        }
        // The second convergence: the better of the two ends starts the
        // last direction, from the other.
        Fp = Fkeep;
        if (F == Fkeep) goto finish;
        if (F < Fkeep) {
            w = xc;
        } else {
            Fp = F;
            F = Fkeep;
            w = X;
            X = xc;
        }
        confirming = true;
        Lstar = 1;
        goto end_of_lines;
    }
    if (!(F < Fp)) goto finish;  // no decrease over a whole iteration
next_iteration:
    m = 4 * std::sqrt(std::fmax(Fp - F, 0.0));
    secant_rule = true;
count_iteration:
    t++;
    if (soft_switch) {
        if (std::fabs(F - Fit) <= 1.0) soft_switch = false;
        Fit = F;
    }
    if (t <= maxit) goto iteration;
    *ierfit = 2;  // the current point is the best found, or the kept one
    if (pending && F > Fkeep) {
        F = Fkeep;
        X = xc;
    }
    goto finish;

overflow:
    if (r > 19) {
        *ierfit = 3;
        goto finish;
    }
    r++;
    S *= 4;
    goto start;

finish:
    put_(full.data(), X.data(), x, lfix, &n);
    for (int32_t i = 0; i < n; i++) x[i] = full[i];
    *f = static_cast<float>(-F);
}
