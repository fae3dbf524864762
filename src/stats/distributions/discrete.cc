// Discrete variates: Poisson (multiplication below 8, Devroye's rejection
// above), binomial (the second waiting-time method for small n p, a
// rejection method otherwise), geometric, and negative binomial as a gamma
// mixture of Poissons.  The rejection set-ups are cached by their
// parameters; the caches hold no random state.  An infinite mean or size
// gives an infinite variate rather than an endless loop.
#include <cmath>

#include "stats/distributions/distributions_state.h"
#include "numerical/elementary/elementary.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double sqrt_2pi = 2.5066282746310007;

// Adds exponential gaps, each divided by the number of trials still open, until the sum passes
// -log(1 - p); the gaps that fitted are the successes. The work grows with n p, so S_rbinom comes
// here for n p <= 7 or for the small remainder of a split.
double rbinom_waiting(double n, double p) {
    distributions_state &st = distributions_st();
    if (st.waiting_cache.n != n || st.waiting_cache.p != p) {
        st.waiting_cache.n = n, st.waiting_cache.p = p;
        st.waiting_cache.c = -std::log(1 - p);
    }
    const double c = st.waiting_cache.c;
    double x = 0, s = 0;
    do {
        // Once all n trials are successes the next gap would divide by n - x = 0, so the loop ends
        // here.
        if (x == n) return n;
        s += -std::log(S_runif()) / (n - x);
        x += 1;
    } while (s <= c);
    // The gap that overshot was counted too. With c = 0.5 and gaps 0.3 and 0.4 the loop leaves x =
    // 2, and the variate is 1.
    return x - 1;
}

// Expects n p to be whole up to rounding, which S_rbinom arranges. A candidate x is an offset from
// the mode np, drawn from a four-piece envelope, and w is the logarithm to compare with log(P(np +
// x) / P(np)). The result carries the rounding of n * p, so the caller rounds it.
double rbinom_rejection(double n, double p) {
    rejection_setup &r = distributions_st().rejection_cache;
    if (r.n != n || r.p != p) {
        r.n = n, r.p = p;
        r.q = 1 - p;
        r.np = n * p, r.nq = n * r.q, r.npq = n * p * r.q;
        r.d1 = std::floor(std::fmax(1, std::sqrt(r.npq * std::log(r.np * 0.5030082152040148 / r.q))));
        r.d2 = std::floor(std::fmax(1, std::sqrt(r.npq * std::log(r.nq * 40.74366543152521 / p))));
        r.s1 = std::sqrt(r.npq) * (1 + r.d1 / (4 * r.np));
        r.s2 = std::sqrt(r.npq) * (1 + r.d2 / (4 * r.nq));
        r.c1 = r.d1 / (2 * r.s1 * r.s1);
        r.c2 = r.d2 / (2 * r.s2 * r.s2);
        r.cc = 2 * r.d1 / r.np;
        // a1 to a4 are running totals of the areas of the four pieces, so one uniform on (0, a4)
        // picks a piece in proportion to its area. A change to one area must carry through to the
        // later totals.
        r.a1 = std::exp(r.cc) * r.s1 * sqrt_2pi / 2;
        r.a2 = r.a1 + r.s2 * sqrt_2pi / 2;
        r.a3 = r.a2 + std::exp(r.d1 * (1 / r.nq - r.c1)) / r.c1;
        r.a4 = r.a3 + std::exp(-r.d2 * r.c2) / r.c2;
    }
    const double np = r.np, nq = r.nq, q = r.q;
    for (;;) {
        double u = r.a4 * S_runif();
        double x, w;
        if (u <= r.a1) {
            double z = S_rnorm();
            double y = r.s1 * std::fabs(z);
            if (y >= r.d1) continue;
            x = std::floor(y);
            // np + nq is n, so a larger offset would exceed the number of trials.
            if (x > nq) continue;
            w = std::log(S_runif()) - z * z / 2 + r.cc;
        } else if (u <= r.a2) {
            double z = S_rnorm();
            double y = r.s2 * std::fabs(z);
            if (y >= r.d2) continue;
            // Rounds away from the mode: y = 0.4 gives -1, leaving offset 0 to the right-hand
            // piece.
            x = std::floor(-y);
            if (x < -np) continue;
            w = std::log(S_runif()) - z * z / 2;
        } else if (u <= r.a3) {
            double y = r.d1 - std::log(S_runif()) / r.c1;
            x = std::floor(y);
            if (x > nq) continue;
            w = std::log(S_runif()) - r.c1 * y + r.d1 / nq;
        } else {
            double y = r.d2 - std::log(S_runif()) / r.c2;
            x = std::floor(-y);
            if (x < -np) continue;
            w = std::log(S_runif()) - r.c2 * y;
        }
        if (x == 0) {
            if (w <= 0) return np;
            continue;
        }
        // The squeezes on either side of the mode: the roles of np and nq
        // are exchanged below it.
        const bool above = x > 0;
        const double k = std::fabs(x);
        const double near = above ? np : nq, far = above ? nq : np;
        const double t1 = (k + 1) * k, t2 = (k - 1) * k;
        // The tests run from cheap to dear: a quick rejection, a finer rejection, a quick
        // acceptance, and last the exact ratio of two S_dbinom values, which costs six log-gamma
        // calls.
        if (w > -(t1 / (2 * near + k) + t2 / (2 * far))) continue;
        const double A = 12 * near * near, B = 12 * far * far;
        const double s = (2 * k + 1) * t1 / A - (2 * k - 1) * t2 / B;
        const double rr = (k + (above ? q - p : p - q)) * k / (2 * r.npq);
        if (w > s - rr) continue;
        if (w <= s - (t1 * t1 / (A * near) + t2 * t2 / ((far - k + 1) * B)) - rr) return np + x;
        if (w <= std::log(S_dbinom(np + x, n, p) / S_dbinom(np, n, p))) return np + x;
    }
}

}  // namespace

extern "C" {

double S_rpois(double lambda) {
    if (std::isinf(lambda)) return lambda;
    poisson_setup &s = distributions_st().pois_cache;
    if (lambda < 8) {
        // Both regimes share one key. A given lambda falls on the same side of 8 each time, so the
        // fields of the other regime are never read while the key matches.
        if (s.lambda != lambda) {
            s.lambda = lambda;
            s.exp_minus_lambda = std::exp(-lambda);
        }
        // Starts at -1 because the factor that takes the product below exp(-lambda) is not
        // counted. For lambda = 1 the limit is 0.368; uniforms 0.7, 0.6, 0.5 give 0.7, 0.42, 0.21,
        // and k ends at 2.
        double t = 1, k = -1;
        do {
            t *= S_runif();
            k += 1;
        } while (t >= s.exp_minus_lambda);
        return k;
    }
    if (s.lambda != lambda) {
        s.lambda = lambda;
        s.mu = std::floor(lambda);
        s.delta = std::fmax(6, std::fmin(s.mu, std::floor(std::sqrt(2 * s.mu * std::log(s.mu * 40.74366543152521)))));
        s.cp = 2 * s.mu + s.delta;
        s.c1 = std::sqrt(s.mu * pi / 2);
        s.c2 = s.c1 + std::sqrt(s.cp * pi / 4) * std::exp(1 / s.cp);
        s.c3 = s.c2 + 1;
        s.c4 = s.c3 + 1.0129030479320018;
        s.c = s.c4 + (2 * s.cp / s.delta) * std::exp(-s.delta * (1 + s.delta / 2) / s.cp);
    }
    const double mu = s.mu, delta = s.delta, cp = s.cp;
    // The set-up is built round the whole number mu. Subtracting x * L from w in each piece makes
    // up for the fraction of lambda; L is 0 when lambda is whole.
    const double L = std::log(lambda / mu);
    for (;;) {
        double u = s.c * S_runif();
        double e = -std::log(S_runif());
        double x, w;
        if (u <= s.c1) {
            double z = S_rnorm();
            double y = -std::fabs(z) * std::sqrt(mu);
            x = std::floor(y);
            // A lower offset would make the count mu + x negative.
            if (x < -mu) continue;
            w = -z * z / 2 - e - x * L;
        } else if (u <= s.c2) {
            double z = S_rnorm();
            double y = 1 + std::fabs(z) * std::sqrt(cp / 2);
            x = std::ceil(y);
            if (x > delta) continue;
            w = -y * (y - 2) / cp - e - x * L;
        } else if (u <= s.c3) {
            x = 0, w = -e;
        } else if (u <= s.c4) {
            x = 1, w = -e - L;
        } else {
            double v = -std::log(S_runif());
            double y = delta + 2 * cp * v / delta;
            x = std::ceil(y);
            w = -delta * (1 + y / 2) / cp - e - x * L;
        }
        double t = x * (x + 1) / (2 * mu);
        // For x >= 0 the log ratio of the probabilities at mu + x and mu is at least -t, and for x
        // < 0 at most -t. So the same bound accepts at once on one side and rejects at once on the
        // other, before the log-gamma test.
        if (x >= 0 && w <= -t) return mu + x;
        if (x < 0 && w > -t) continue;
        double qq = t * ((2 * x + 1) / (6 * mu) - 1);
        if (w > qq) continue;
        if (w <= qq - t * t / (3 * (mu + std::fmin(0, x + 1)))) return mu + x;
        if (w <= x * std::log(mu) - S_lgamma(mu + x + 1) + S_lgamma(mu + 1)) return mu + x;
    }
}

double S_rbinom(double n, double p) {
    if (p <= 0) return 0;
    if (p >= 1) return n;
    if (std::isinf(n)) return n;
    // The successes are n less the failures. 1 - p is below 0.5, so the recursion goes one level
    // deep.
    if (p > 0.5) return n - S_rbinom(n, 1 - p);
    if (n * p <= 7) return rbinom_waiting(n, p);
    // Splits p so that the rejection method gets a whole mean, then lets the n - k failures try
    // again. For n = 20, p = 0.43: n p = 8.6, p0 = 0.4, the second chance is 0.03 / 0.6 = 0.05,
    // and 0.4 + 0.6 * 0.05 = 0.43.
    double p0 = std::floor(n * p) / n;
    double k = std::floor(rbinom_rejection(n, p0) + 0.5);
    if (k == n || p0 == p) return k;
    return k + rbinom_waiting(n - k, (p - p0) / (1 - p0));
}

// Inversion, counting failures before the first success: p = 0.5 and a uniform of 0.3 give 1.74,
// rounded up to 2, less 1 is 1.
double S_rgeom(double p) { return std::ceil(std::log(S_runif()) / std::log(1 - p)) - 1; }

double S_rnbinom(double n, double p) {
    // The Poisson mean changes with the gamma draw, so pois_cache is seldom reused from one
    // variate to the next.
    double g = S_rgamma(n);
    return S_rpois(g * (1 - p) / p);
}

}  // extern "C"
