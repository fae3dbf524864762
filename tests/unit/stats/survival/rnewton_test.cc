// The Newton-Raphson driver of the parametric fits: a quadratic and a
// concave non-quadratic likelihood with known maximisers, the ridge from a
// start where the information is indefinite, the zero-iteration call, and
// the information it cannot use (a zero diagonal, a NaN).
#include "stats/survival/rnewton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "io/io.h"

namespace {

// A likelihood given by two lambdas over p coefficients.
struct problem {
    int32_t p;
    double (*value)(const double *b);
    void (*deriv)(const double *b, double *u, double **imat);
    int values = 0;
};

void call_value(int32_t, int32_t, const double *b, double *ll, void *ctx) {
    auto *pr = static_cast<problem *>(ctx);
    pr->values++;
    *ll = pr->value(b);
}
void call_deriv(int32_t, int32_t, const double *b, double *u, double **imat, void *ctx) {
    static_cast<problem *>(ctx)->deriv(b, u, imat);
}

struct run {
    std::vector<double> beta, u, data, work1, work2, loglik{0, 0};
    std::vector<double *> rows;
    int32_t maxiter, result = 0;
    run(problem &pr, std::vector<double> start, int32_t iters, int32_t trace = 0)
        : beta(std::move(start)), u(pr.p), data(pr.p * pr.p), work1(pr.p), work2(pr.p), rows(pr.p),
          maxiter(iters) {
        for (int32_t i = 0; i < pr.p; i++) rows[i] = data.data() + i * pr.p;
        result = S_rnewton(&maxiter, 1, pr.p, beta.data(), u.data(), rows.data(), loglik.data(), 1e-10,
                           call_value, call_deriv, work1.data(), work2.data(), trace, &pr);
    }
};

// 10 - (b - m)' A (b - m) / 2 with A = [[2, 0.5], [0.5, 1]], m = (1, -2).
double quad_value(const double *b) {
    const double d0 = b[0] - 1, d1 = b[1] + 2;
    return 10 - (2 * d0 * d0 + d0 * d1 + d1 * d1) / 2;
}
void quad_deriv(const double *b, double *u, double **imat) {
    const double d0 = b[0] - 1, d1 = b[1] + 2;
    u[0] = -(2 * d0 + 0.5 * d1);
    u[1] = -(0.5 * d0 + d1);
    imat[0][0] = 2;
    imat[0][1] = 0.5;
    imat[1][1] = 1;
}

// 3 + sum (a_k b_k - exp b_k) - (b0 - b1 - log(a0/a1))^2 / 2, a = (2, 0.5):
// concave, maximised at b = log a.
const double a0 = 2, a1 = 0.5;
double conc_value(const double *b) {
    const double c = b[0] - b[1] - std::log(a0 / a1);
    return 3 + a0 * b[0] - std::exp(b[0]) + a1 * b[1] - std::exp(b[1]) - c * c / 2;
}
void conc_deriv(const double *b, double *u, double **imat) {
    const double c = b[0] - b[1] - std::log(a0 / a1);
    u[0] = a0 - std::exp(b[0]) - c;
    u[1] = a1 - std::exp(b[1]) + c;
    imat[0][0] = std::exp(b[0]) + 1;
    imat[0][1] = -1;
    imat[1][1] = std::exp(b[1]) + 1;
}

// 5 - (b0^2 - 1)^2 - b1^2: the information in b0 is negative near 0.
double dwell_value(const double *b) { return 5 - (b[0] * b[0] - 1) * (b[0] * b[0] - 1) - b[1] * b[1]; }
void dwell_deriv(const double *b, double *u, double **imat) {
    u[0] = -4 * b[0] * (b[0] * b[0] - 1);
    u[1] = -2 * b[1];
    imat[0][0] = 12 * b[0] * b[0] - 4;
    imat[0][1] = 0;
    imat[1][1] = 2;
}

// 5 - b0^2: b1 never enters, its information is 0.
double flat_value(const double *b) { return 5 - b[0] * b[0]; }
void flat_deriv(const double *b, double *u, double **imat) {
    u[0] = -2 * b[0];
    u[1] = 0;
    imat[0][0] = 2;
    imat[0][1] = 0;
    imat[1][1] = 0;
}
void nan_deriv(const double *b, double *u, double **imat) {
    quad_deriv(b, u, imat);
    imat[0][1] = NAN;
}

TEST(Rnewton, QuadraticReachesItsMaximumInOneStep) {
    problem pr{2, quad_value, quad_deriv};
    run r(pr, {4, 3}, 10);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.maxiter, 2);
    EXPECT_NEAR(r.beta[0], 1, 1e-14);
    EXPECT_NEAR(r.beta[1], -2, 1e-14);
    EXPECT_DOUBLE_EQ(r.loglik[0], quad_value(std::vector<double>{4, 3}.data()));
    EXPECT_NEAR(r.loglik[1], 10, 1e-14);
    // the full information, both triangles
    EXPECT_EQ(r.rows[1][0], 0.5);
    EXPECT_EQ(r.rows[0][1], 0.5);
    EXPECT_EQ(r.rows[0][0], 2);
}

TEST(Rnewton, ConcaveLikelihoodFromAFarStart) {
    problem pr{2, conc_value, conc_deriv};
    run r(pr, {4, -5}, 30);
    EXPECT_EQ(r.result, 0);
    EXPECT_NEAR(r.beta[0], std::log(a0), 1e-8);
    EXPECT_NEAR(r.beta[1], std::log(a1), 1e-8);
    // out of iterations: -1, and the point returned is the last one tried
    // and accepted, with its own likelihood
    problem pr2{2, conc_value, conc_deriv};
    run short_run(pr2, {4, -5}, 1);
    EXPECT_EQ(short_run.result, -1);
    EXPECT_DOUBLE_EQ(short_run.loglik[1], conc_value(short_run.beta.data()));
}

TEST(Rnewton, RidgeFromAnIndefiniteStart) {
    problem pr{2, dwell_value, dwell_deriv};
    run r(pr, {0.1, 0.5}, 50);
    EXPECT_EQ(r.result, 0);
    EXPECT_NEAR(std::fabs(r.beta[0]), 1, 1e-6);
    EXPECT_NEAR(r.beta[1], 0, 1e-6);
    EXPECT_NEAR(r.loglik[1], 5, 1e-10);
    EXPECT_GT(r.loglik[1], r.loglik[0]);
}

TEST(Rnewton, ZeroIterationsEvaluateOnce) {
    problem pr{2, quad_value, quad_deriv};
    run r(pr, {4, 3}, 0);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(pr.values, 1);
    EXPECT_EQ(r.loglik[0], r.loglik[1]);
    EXPECT_EQ(r.beta[0], 4);
    // the trial holds start + step: the maximum of a quadratic
    EXPECT_NEAR(r.work1[0], 1, 1e-14);
    EXPECT_NEAR(r.work1[1], -2, 1e-14);
}

TEST(Rnewton, InformationItCannotUse) {
    {
        problem pr{2, flat_value, flat_deriv};
        run rank(pr, {1, 1}, 0);
        EXPECT_EQ(rank.result, 1);  // the rank, with no iterations asked
        run r(pr, {1, 1}, 20);
        EXPECT_EQ(r.result, rnewton_unusable);  // no ridge lifts a zero diagonal
    }
    problem pr{2, quad_value, nan_deriv};
    run r(pr, {4, 3}, 20);
    EXPECT_EQ(r.result, rnewton_unusable);
    EXPECT_EQ(pr.values, 1);
}

// The trace goes to the engine's error stream (the evaluator's when there
// is one), not to the process's stderr behind its back.
std::string traced;
long keep_trace(S_newio_stream *, const char *bytes, long n) {
    if (bytes) traced.append(bytes, static_cast<size_t>(n));
    return n;
}

std::string trace_of(problem &pr, int32_t level) {
    FILE *null_file = std::fopen("/dev/null", "w");
    S_newio_stream *capture = S_newio_open_from_stdio(null_file, keep_trace, nullptr, nullptr);
    S_newio_stream *saved = S_newio_stderr, *saved_ev = S_evaluator ? S_evaluator->stderr_stream : nullptr;
    S_newio_stderr = capture;
    if (S_evaluator) S_evaluator->stderr_stream = capture;
    traced.clear();
    testing::internal::CaptureStderr();
    run r(pr, {4, 3}, 10, level);
    S_newio_fflush(capture);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    S_newio_stderr = saved;
    if (S_evaluator) S_evaluator->stderr_stream = saved_ev;
    S_newio_fclose(capture);
    return traced;
}

TEST(Rnewton, TracesOnlyWhenAsked) {
    problem pr{2, quad_value, quad_deriv};
    EXPECT_EQ(trace_of(pr, 0), "");
    const std::string said = trace_of(pr, 1);
    EXPECT_NE(said.find("Call to rnewton: LL="), std::string::npos);
    EXPECT_NE(said.find("Iter  1: LL="), std::string::npos);
}

}  // namespace
