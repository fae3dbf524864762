// The three general minimisers and their callback drivers on classic
// problems, against the minimisers scipy.optimize finds; the same
// iterates and counts on every run; the status codes of the start, the
// limits and unavailable values; and the difference gradients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "golden/minimisers_golden.h"
#include "numerical/optimisation/port/port.h"

namespace {

using vec = std::vector<double>;

// f, gradient and packed Hessian (null where not written out).
struct problem {
    // Key that pairs a problem with the golden record of the same name, which supplies its start
    // point and expected minimiser.
    std::string name;
    double (*f)(const double *);
    void (*g)(const double *, double *);
    // Lower triangle packed by rows, n(n+1)/2 values. A null pointer makes the convergence test
    // skip the Hessian driver for that problem.
    void (*h)(const double *, double *);
};

// Must stay symmetric: the gradient below is A x - Bv, which is the derivative of the quadratic
// form only when A equals its transpose, and the Hessian copies just the lower triangle. It is
// also positive definite (leading minors 4, 11, 19.75), so the minimiser is unique.
const double A[3][3] = {{4, 1, 0.5}, {1, 3, -0.5}, {0.5, -0.5, 2}};
const double Bv[3] = {1, -2, 3};

// The order matters as well as the names: later tests take index 1 for rosenbrock and index 3 for
// wood, and use the same indices into the golden minima.
const problem problems[] = {
    {"quadratic",
     [](const double *x) {
         double f = 1;
         for (int i = 0; i < 3; ++i) {
             for (int j = 0; j < 3; ++j) f += 0.5 * x[i] * A[i][j] * x[j];
             f -= Bv[i] * x[i];
         }
         return f;
     },
     [](const double *x, double *g) {
         for (int i = 0; i < 3; ++i) {
             g[i] = -Bv[i];
             for (int j = 0; j < 3; ++j) g[i] += A[i][j] * x[j];
         }
     },
     [](const double *, double *h) {
         int k = 0;
         // Row order of the packed triangle, here 4, 1, 3, 0.5, -0.5, 2.
         for (int i = 0; i < 3; ++i)
             for (int j = 0; j <= i; ++j) h[k++] = A[i][j];
     }},
    {"rosenbrock",
     [](const double *x) {
         return 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
     },
     [](const double *x, double *g) {
         g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
         g[1] = 200 * (x[1] - x[0] * x[0]);
     },
     [](const double *x, double *h) {
         // Differentiates the gradient above once more; at the minimiser (1, 1) it gives 802,
         // -400, 200.
         h[0] = 1200 * x[0] * x[0] - 400 * x[1] + 2;
         h[1] = -400 * x[0];
         h[2] = 200;
     }},
    {"beale",
     [](const double *x) {
         double a = x[0], b = x[1];
         // All three residuals vanish at (3, 0.5): 1.5 - 3 + 1.5, 2.25 - 3 + 0.75 and 2.625 - 3 +
         // 0.375, so the least value is 0.
         double t1 = 1.5 - a + a * b, t2 = 2.25 - a + a * b * b, t3 = 2.625 - a + a * b * b * b;
         return t1 * t1 + t2 * t2 + t3 * t3;
     },
     [](const double *x, double *g) {
         double a = x[0], b = x[1];
         double t1 = 1.5 - a + a * b, t2 = 2.25 - a + a * b * b, t3 = 2.625 - a + a * b * b * b;
         g[0] = 2 * t1 * (b - 1) + 2 * t2 * (b * b - 1) + 2 * t3 * (b * b * b - 1);
         g[1] = 2 * t1 * a + 4 * t2 * a * b + 6 * t3 * a * b * b;
     },
     nullptr},
    {"wood",
     [](const double *x) {
         double a = x[0], b = x[1], c = x[2], d = x[3];
         return 100 * (b - a * a) * (b - a * a) + (1 - a) * (1 - a) + 90 * (d - c * c) * (d - c * c) +
                (1 - c) * (1 - c) + 10.1 * ((b - 1) * (b - 1) + (d - 1) * (d - 1)) +
                19.8 * (b - 1) * (d - 1);
     },
     [](const double *x, double *g) {
         double a = x[0], b = x[1], c = x[2], d = x[3];
         g[0] = -400 * a * (b - a * a) - 2 * (1 - a);
         g[1] = 200 * (b - a * a) + 20.2 * (b - 1) + 19.8 * (d - 1);
         g[2] = -360 * c * (d - c * c) - 2 * (1 - c);
         g[3] = 180 * (d - c * c) + 20.2 * (d - 1) + 19.8 * (b - 1);
     },
     [](const double *x, double *h) {
         double a = x[0], b = x[1], c = x[2], d = x[3];
         // Packed rows (1,1), (2,1), (2,2), (3,1) and so on. The constants merge two terms each:
         // 220.2 = 200 + 20.2 and 200.2 = 180 + 20.2, while 19.8 is the b-d coupling.
         const double rows[10] = {1200 * a * a - 400 * b + 2, -400 * a, 220.2, 0, 0,
                                  1080 * c * c - 360 * d + 2, 0, 19.8, -360 * c, 200.2};
         std::copy(rows, rows + 10, h);
     }},
};

enum class kind { gradient, differences, hessian };

// What a finished run leaves behind, copied out of iv and v so that two runs can be compared after
// their work arrays are gone.
struct run_result {
    int32_t code = 0, nf = 0, ng = 0, iterations = 0;
    vec x;
    double f = 0;
    vec trail;  // every point asked for, in order
};

// One minimisation by reverse communication; 'unavailable' marks the
// function evaluations (by count) whose value the caller cannot give.
run_result minimise(const problem &p, int n, const double *start, kind how,
                    void (*adjust)(std::vector<int32_t> &) = nullptr, int unavailable = 0) {
    // lh is the exact size of the packed Hessian, 10 for n = 4. lv grows with the square of n
    // because v also holds a packed factor; it comes to 142 for n = 4.
    int32_t nn = n, liv = 60, lv = 71 + n * (n + 21) / 2 + 7 + 2 * n + 6, lh = n * (n + 1) / 2;
    // An iv of zeros is a fresh start, for which the kernel fills in its own defaults on the first
    // call.
    std::vector<int32_t> iv(liv, 0);
    vec v(lv, 0.0), d(n, 1.0), x(start, start + n), g(n, 0.0), h(lh, 0.0);
    double fx = 0;
    run_result r;
    int evaluations = 0;
    if (adjust) {
        // The defaults have to be in place before adjust runs, since divset_ called afterwards
        // would overwrite the setting that adjust changed.
        int32_t code = 2;
        divset_(&code, iv.data(), &liv, &lv, v.data());
        adjust(iv);
    }
    // The bound stops a run that never finishes. Such a run leaves iv[0] at 1 or 2, which the
    // callers' checks on the code reject.
    for (int round = 0; round < 20000; ++round) {
        switch (how) {
        case kind::gradient: drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &nn, v.data(), x.data()); break;
        case kind::differences: drmnf_(d.data(), &fx, iv.data(), &liv, &lv, &nn, v.data(), x.data()); break;
        case kind::hessian:
            drmnh_(d.data(), &fx, g.data(), h.data(), iv.data(), &lh, &liv, &lv, &nn, v.data(), x.data());
            break;
        }
        // Recorded after every kernel call, the last one included, so the trail holds gradient
        // requests and the final point as well as trial points.
        r.trail.insert(r.trail.end(), x.begin(), x.end());
        // Code 1 asks for f at x. The difference driver has no gradient callback, so its code 2 is
        // also a request for f, at a point shifted for a difference.
        if (iv[0] == 1 || (iv[0] == 2 && how == kind::differences)) {
            fx = p.f(x.data());
            // The count starts at 1, so the default of 0 never matches. Setting iv[1] tells the
            // kernel to disregard fx, although a value was stored there.
            if (++evaluations == unavailable) iv[1] = 1;
        } else if (iv[0] == 2) {
            // Both derivatives belong to the same x, so the Hessian driver gets them in one round
            // trip.
            p.g(x.data(), g.data());
            if (how == kind::hessian) p.h(x.data(), h.data());
        } else {
            break;
        }
    }
    // The indices are zero-based: iv[5], iv[29] and iv[30] are IV(6), IV(30) and IV(31) in PORT's
    // numbering.
    r.code = iv[0];
    r.nf = iv[5];
    r.ng = iv[29];
    r.iterations = iv[30];
    r.x = x;
    // Taken from v, not from fx, because the last fx may belong to a trial point that the kernel
    // rejected.
    r.f = v[9];
    return r;
}

TEST(PortMinimisers, ClassicProblemsReachTheirMinimisers) {
    for (const auto &m : optim_golden::minima) {
        const problem *p = nullptr;
        for (const auto &q : problems)
            if (q.name == m.name) p = &q;
        // Has to be fatal: the loop below dereferences p.
        ASSERT_NE(p, nullptr);
        for (kind how : {kind::gradient, kind::differences, kind::hessian}) {
            if (how == kind::hessian && !p->h) continue;
            run_result r = minimise(*p, m.n, m.start, how);
            std::string what = std::string(m.name) + " kind " + std::to_string(int(how));
            // Codes 3 to 6 are PORT's convergence results: x, relative function, both together,
            // and absolute function. Singular convergence (7), false convergence (8) and the
            // limits (9, 10) all fail here.
            EXPECT_GE(r.code, 3) << what;
            EXPECT_LE(r.code, 6) << what;
            // Differences lose about half the digits of the gradient.
            const double tol = how == kind::differences ? 2e-5 : 1e-7;
            // The tolerance is absolute for coordinates up to 1 in size and relative above that: a
            // coordinate of 3 may be off by 3e-7 with gradients and 6e-5 with differences.
            for (int i = 0; i < m.n; ++i)
                EXPECT_NEAR(r.x[i], m.x[i], tol * std::max(1.0, std::fabs(m.x[i]))) << what << i;
            // Near a minimum the error in f goes with the square of the error in x, so one tight
            // bound serves the difference runs too.
            EXPECT_NEAR(r.f, m.f, 1e-9 * std::max(1.0, std::fabs(m.f))) << what;
            EXPECT_LT(r.iterations, 150) << what;
        }
    }
}

TEST(PortMinimisers, SameIteratesAndCountsEveryRun) {
    const auto &m = optim_golden::minima[3];  // wood
    for (kind how : {kind::gradient, kind::differences, kind::hessian}) {
        run_result a = minimise(problems[3], m.n, m.start, how);
        run_result b = minimise(problems[3], m.n, m.start, how);
        // Exact comparison on purpose: the trails must agree in length and in every value, so any
        // state carried from one run into the next would show.
        EXPECT_EQ(a.trail, b.trail);
        EXPECT_EQ(a.nf, b.nf);
        EXPECT_EQ(a.ng, b.ng);
        EXPECT_EQ(a.code, b.code);
    }
}

TEST(PortMinimisers, LimitsAndUnavailableValues) {
    const problem &rb = problems[1];
    const double start[2] = {-1.2, 1};
    struct row {
        const char *what;
        kind how;
        void (*adjust)(std::vector<int32_t> &);
        int unavailable;
        // The exact return code, or 0 as a marker that the run should still converge. Losing the
        // first value leaves no f to start from (63), a later trial can be retried with a shorter
        // step, and a lost difference value makes the gradient unavailable (65); that one is
        // evaluation 2, right after f at the start.
        int32_t expect;
    } rows[] = {
        {"no iterations", kind::gradient, [](std::vector<int32_t> &iv) { iv[17] = 0; }, 0, 10},
        {"one evaluation", kind::gradient, [](std::vector<int32_t> &iv) { iv[16] = 1; }, 0, 9},
        {"first value", kind::gradient, nullptr, 1, 63},
        {"first value, hessian", kind::hessian, nullptr, 1, 63},
        {"a later value", kind::gradient, nullptr, 3, 0},  // converges
        {"a difference value", kind::differences, nullptr, 2, 65},
    };
    for (auto &r : rows) {
        run_result res = minimise(rb, 2, start, r.how, r.adjust, r.unavailable);
        if (r.expect == 0) {
            EXPECT_TRUE(res.code >= 3 && res.code <= 6) << r.what << " " << res.code;
            EXPECT_NEAR(res.x[0], 1, 1e-7) << r.what;
        } else {
            EXPECT_EQ(res.code, r.expect) << r.what;
        }
    }
    // The gradient itself unavailable.
    int32_t n = 2, liv = 60, lv = 200;
    // Driven by hand, because minimise can only mark function values as unavailable, not a
    // gradient.
    std::vector<int32_t> iv(liv, 0);
    vec v(lv), d{1, 1}, x{-1.2, 1}, g(2), h(3);
    double fx = rb.f(x.data());
    drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &n, v.data(), x.data());
    ASSERT_EQ(iv[0], 1);
    drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &n, v.data(), x.data());
    ASSERT_EQ(iv[0], 2);
    // Must be set between the request for the gradient and the next call, which is where the
    // kernel reads it.
    iv[1] = 1;
    drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &n, v.data(), x.data());
    EXPECT_EQ(iv[0], 65);
    // Too short a Hessian array: 66.
    std::fill(iv.begin(), iv.end(), 0);
    // Two variables need 3 packed elements, so 2 is one short. The zeroed iv makes this call a
    // fresh start instead of a continuation of the run above.
    int32_t short_h = 2;
    drmnh_(d.data(), &fx, g.data(), h.data(), iv.data(), &short_h, &liv, &lv, &n, v.data(), x.data());
    EXPECT_EQ(iv[0], 66);
}

TEST(PortMinimisers, RestartAfterTheEvaluationLimit) {
    const auto &m = optim_golden::minima[1];
    // Uninterrupted run whose evaluation count is the yardstick for the interrupted one.
    run_result full = minimise(problems[1], 2, m.start, kind::gradient);
    // Stop at 10 evaluations, then raise the limit and call again.
    int32_t n = 2, liv = 60, lv = 200, code = 2;
    std::vector<int32_t> iv(liv, 0);
    vec v(lv), d{1, 1}, x(m.start, m.start + 2), g(2);
    double fx = 0;
    divset_(&code, iv.data(), &liv, &lv, v.data());
    iv[16] = 10;
    for (int round = 0; round < 1000; ++round) {
        drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &n, v.data(), x.data());
        if (iv[0] == 1) {
            fx = problems[1].f(x.data());
        } else if (iv[0] == 2) {
            problems[1].g(x.data(), g.data());
        } else if (iv[0] == 9 && iv[16] == 10) {
            // iv[0] stays at 9, so the next call resumes with x, v and the factor as they were.
            // The test on iv[16] lets this happen once: a second 9, at the limit of 200, ends the
            // loop.
            iv[16] = 200;
        } else {
            break;
        }
    }
    EXPECT_GE(iv[0], 3);
    EXPECT_LE(iv[0], 6);
    EXPECT_NEAR(x[0], 1, 1e-7);
    EXPECT_NEAR(x[1], 1, 1e-7);
    // Allows at most 9 evaluations more than the uninterrupted run.
    EXPECT_LT(iv[5], full.nf + 10);
}

TEST(PortMinimisers, StorageOnlyThenStart) {
    int32_t n = 2, liv = 60, lv = 200;
    std::vector<int32_t> iv(liv, 0);
    vec v(lv), d{1, 1}, x{-1.2, 1}, g(2);
    double fx = 0;
    int32_t code = 2;
    divset_(&code, iv.data(), &liv, &lv, v.data());
    // Set after divset_, which writes iv[0] itself. 13 asks the kernel to lay out its blocks in v
    // and return 14 without requesting a value; the call after that begins the iteration.
    iv[0] = 13;
    drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &n, v.data(), x.data());
    EXPECT_EQ(iv[0], 14);
    // The first 71 elements of v are reserved, so the factor starts at 72. For n = 2 it takes 3
    // elements and the six vectors 12, making 87 the next free position.
    EXPECT_EQ(iv[41], 72);       // L at iv(42)
    EXPECT_EQ(iv[46], 72 + 15);  // next free: 3 + 6 blocks of n
    drmng_(d.data(), &fx, g.data(), iv.data(), &liv, &lv, &n, v.data(), x.data());
    EXPECT_EQ(iv[0], 1);
}

// ---- Callback drivers ----------------------------------------------------

const problem *current = nullptr;
// File-level because the trace callback has no user pointer through which a counter could be
// passed; each row resets it before its run.
int trace_calls = 0;

// Reads the problem from current, which must be set before a driver is called. A positive *ip
// names the evaluation that fails, reported by setting *nf to 0; with *ip = 0 no call fails.
void fn(const int32_t *, const double *x, int32_t *nf, double *f, int32_t *ip, double *, void *) {
    *f = current->f(x);
    if (ip && *ip > 0 && *nf == *ip) *nf = 0;
}
void grad(const int32_t *, const double *x, int32_t *, double *g, int32_t *, double *, void *) {
    current->g(x, g);
}
// Fills both arrays in one call, as minimise does for code 2.
void gh(const int32_t *, const double *x, int32_t *, double *g, double *h, int32_t *, double *,
        void *) {
    current->g(x, g);
    current->h(x, h);
}
void count_trace(const double *, const double *, const int32_t *, const int32_t *, const int32_t *,
                 const int32_t *, const double *, const double *) {
    ++trace_calls;
}

TEST(PortCallbackDrivers, SameRunAsTheReverseCommunication) {
    current = &problems[3];
    const auto &m = optim_golden::minima[3];
    int32_t n = 4, liv = 60, lv = 300, none = 0;
    *port_trace() = count_trace;
    struct row {
        kind how;
    } rows[] = {{kind::gradient}, {kind::differences}, {kind::hessian}};
    for (auto &r : rows) {
        // The reference has the same start and unit scaling but a shorter v (142 against 300), so
        // the exact equality below also shows that spare workspace does not alter the run.
        run_result ref = minimise(problems[3], 4, m.start, r.how);
        std::vector<int32_t> iv(liv, 0);
        vec v(lv), d(4, 1.0), x(m.start, m.start + 4);
        trace_calls = 0;
        switch (r.how) {
        case kind::gradient: dmng_(&n, d.data(), x.data(), fn, grad, iv.data(), &liv, &lv, v.data(), &none, nullptr, nullptr); break;
        case kind::differences: dmnf_(&n, d.data(), x.data(), fn, iv.data(), &liv, &lv, v.data(), &none, nullptr, nullptr); break;
        case kind::hessian: dmnh_(&n, d.data(), x.data(), fn, gh, iv.data(), &liv, &lv, v.data(), &none, nullptr, nullptr); break;
        }
        EXPECT_EQ(iv[0], ref.code);
        EXPECT_EQ(iv[5], ref.nf);
        EXPECT_EQ(iv[30], ref.iterations);
        EXPECT_EQ(x, ref.x);
        // dmnf_ traces once per iteration and once at the start, dmng_
        // after every function value, dmnh_ never.
        const int expect_traces = r.how == kind::differences ? ref.iterations + 1
                                  : r.how == kind::gradient  ? ref.nf
                                                             : 0;
        EXPECT_EQ(trace_calls, expect_traces);
    }
    *port_trace() = nullptr;
    // The first value not computable: 63 after one callback.
    std::vector<int32_t> iv(liv, 0);
    vec v(lv), d(4, 1.0), x(m.start, m.start + 4);
    int32_t first = 1;
    // The zeroed iv gives default settings, and *ip = 1 fails the very first evaluation.
    dmng_(&n, d.data(), x.data(), fn, grad, iv.data(), &liv, &lv, v.data(), &first, nullptr, nullptr);
    EXPECT_EQ(iv[0], 63);
    // Storage only.
    std::fill(iv.begin(), iv.end(), 0);
    int32_t code = 2;
    divset_(&code, iv.data(), &liv, &lv, v.data());
    iv[0] = 13;
    dmng_(&n, d.data(), x.data(), fn, grad, iv.data(), &liv, &lv, v.data(), &none, nullptr, nullptr);
    EXPECT_EQ(iv[0], 14);
    // 106: the driver puts its own gradient directly behind the 10-element factor and the six
    // vectors of 4.
    EXPECT_EQ(iv[27], 72 + 10 + 6 * 4);  // gradient after drmng_'s blocks
}

// ---- Difference gradients ------------------------------------------------

TEST(PortDifferences, GradientOfAKnownFunction) {
    // f = exp(x1) + x1 x2^2 + 3 x3, near the truth with any starting g.
    auto f = [](const double *x) { return std::exp(x[0]) + x[0] * x[1] * x[1] + 3 * x[2]; };
    const double x0[3] = {0.5, -2, 0};
    const double truth[3] = {std::exp(0.5) + 4, 2 * 0.5 * -2, 3};
    for (bool central : {false, true}) {
        vec x(x0, x0 + 3), g = central ? vec{0.1, 0.1, 0.1} : vec{0, 0, 0}, w(6);
        // With g zero the kernel takes one evaluation per variable, 3 in all. Large hd together
        // with a nonzero g makes it choose central differences, two per variable, hence 6.
        vec hd = central ? vec{1e6, 1e6, 1e6} : vec{1, 1, 1}, d{1, 4, 1};
        double relerr = 1e-13, fx = f(x.data());
        int32_t state = 0, n = 3, calls = 0;
        // state is 0 both on entry and on completion, so the test has to follow the call. Any
        // other value means x has been shifted and f is wanted there.
        do {
            ds7grd_(hd.data(), d.data(), &relerr, &fx, g.data(), &state, &n, w.data(), x.data());
            if (state != 0) {
                fx = f(x.data());
                ++calls;
            }
        } while (state != 0);
        EXPECT_EQ(calls, central ? 6 : 3);
        // Compared exactly: the kernel shifts x in place and reuses fx for the trial values, so it
        // has to put back saved copies of both.
        EXPECT_EQ(x, vec(x0, x0 + 3));
        EXPECT_EQ(fx, f(x0));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[i], truth[i], 1e-6) << central << i;
    }
    int32_t zero = 0, state = 0;
    double fx = 7, w[6];
    // With no variables nothing may be read through the null pointers, and fx must come back
    // unchanged.
    ds7grd_(nullptr, nullptr, &fx, &fx, nullptr, &state, &zero, w, nullptr);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(fx, 7);
}

TEST(PortDifferences, BoundsKeepEveryPointInside) {
    auto f = [](const double *x) { return x[0] * x[0] * x[0] + 2 * x[1] + x[2] * x[2]; };
    // x1 at its lower bound with a central difference wanted, x2 fixed,
    // x3 free.
    const double lower[3] = {1, 5, -10}, upper[3] = {3, 5, 10};
    // One lower and upper pair per variable, in variable order.
    vec b = {lower[0], upper[0], lower[1], upper[1], lower[2], upper[2]};
    vec x = {1, 5, 2}, g = {3, 2, 4}, w(6), hd = {1e8, 1, 1e8}, d = {1, 1, 1};
    double relerr = 1e-13, fx = f(x.data());
    int32_t state = 0, p = 3, calls = 0;
    do {
        ds3grd_(hd.data(), b.data(), d.data(), &relerr, &fx, g.data(), &state, &p, w.data(), x.data());
        if (state != 0) {
            // Checked before f is evaluated, so it covers each shifted point as well as the final
            // state of x.
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(x[i], lower[i]);
                EXPECT_LE(x[i], upper[i]);
            }
            fx = f(x.data());
            ++calls;
        }
    } while (state != 0 && calls < 20);
    EXPECT_EQ(state, 0);
    // Equal bounds leave no room to move x2, so its component is set to 0 instead of the true
    // slope 2, at no cost in evaluations.
    EXPECT_EQ(g[1], 0);
    EXPECT_NEAR(g[0], 3, 1e-5);  // one-sided: error of order h^2
    EXPECT_NEAR(g[2], 4, 1e-6);
    // Two for x1, both on the inner side of its bound, none for x2 and two for x3.
    EXPECT_EQ(calls, 4);
    // No room for any difference: state p + i.
    vec tight = {0, 1e-20, 0, 1, 0, 1};
    vec y = {0, 0.5, 0.5}, gy(3, 0.0);
    // A scale of 1e-30 makes the typical size of the first variable 1e30, so the step wanted is
    // far wider than its interval of 1e-20.
    vec big_d = {1e-30, 1, 1};
    vec hd0 = {0, 1, 1};
    state = 0;
    fx = 1;
    ds3grd_(hd0.data(), tight.data(), big_d.data(), &relerr, &fx, gy.data(), &state, &p, w.data(), y.data());
    // The first variable fails, giving 1 + 3 = 4, and its value is left as it was.
    EXPECT_EQ(state, 1 + p);
    EXPECT_EQ(y[0], 0);
}

}  // namespace
