// The exact course of the least-squares iterations, free and in a box: for
// a table of fits (NIST problems, both Jacobian kinds, the three choices of
// the first second-order term, covariance requests, active and fixed
// bounds) the stop code, the counts and every bit of the final parameters
// and function value, so that a rearrangement of the iteration cores that
// changes the order of any arithmetic shows here.  The fits themselves are
// checked against the certified values by nist_test.cc; the figures below
// were recorded from the cores before they were merged into one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

namespace {

using namespace port::positions;
using vec = std::vector<double>;

// A model y = f(b, x) with its gradient in b.
struct problem {
    // Used only in the failure message, to say which fit went wrong.
    const char *name;
    vec x, y;
    // Returns the model value at one x and writes one derivative per parameter into grad. It
    // writes them on every call, so a caller that wants only the value must still pass room for
    // all p of them.
    double (*f)(const double *b, double x, double *grad);
};

// The factor e is shared by the value and both derivatives: the value is b0 (1 - e), so the
// derivative in b0 is 1 - e, and the one in b1 is b0 x e because the two minus signs cancel.
double misra(const double *b, double x, double *g) {
    const double e = std::exp(-b[1] * x);
    g[0] = 1 - e;
    g[1] = b[0] * x * e;
    return b[0] * (1 - e);
}

double mgh09(const double *b, double x, double *g) {
    // With the fraction named top / bottom, b1 enters only the top and b2 and b3 only the bottom.
    // That is why g[1] divides by bottom once, while g[2] and g[3] carry a minus sign and bottom
    // squared.
    const double top = x * x + x * b[1], bottom = x * x + x * b[2] + b[3];
    g[0] = top / bottom;
    g[1] = b[0] * x / bottom;
    g[2] = -b[0] * top * x / (bottom * bottom);
    g[3] = -b[0] * top / (bottom * bottom);
    return b[0] * top / bottom;
}

double rat43(const double *b, double x, double *g) {
    // The value is b0 u^(-1/b3) with u = 1 + e. Since dq/du = -q / (b3 u), du/db1 = e and du/db2 =
    // -x e, the derivatives g[1] and g[2] have opposite signs and differ by the factor x. The one
    // in b3 comes from differentiating exp(-log(u) / b3). The order of these products affects the
    // last bits, and so the recorded strings.
    const double e = std::exp(b[1] - b[2] * x), u = 1 + e, q = std::pow(u, -1 / b[3]);
    g[0] = q;
    g[1] = -b[0] * q / (b[3] * u) * e;
    g[2] = b[0] * q / (b[3] * u) * e * x;
    g[3] = b[0] * q * std::log(u) / (b[3] * b[3]);
    return b[0] * q;
}

const problem misra1a{"Misra1a",
                      {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8,
                       593.1, 689.1, 760.0},
                      {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01,
                       66.40, 75.47, 81.78},
                      misra};
// This has the same model form as Misra1a, so it reuses misra; only the data and the starts
// differ.
const problem boxbod{"BoxBOD", {1, 2, 3, 5, 7, 10}, {109, 149, 149, 191, 213, 224}, misra};
const problem mgh09_problem{"MGH09",
                            {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625},
                            {0.1957, 0.1947, 0.1735, 0.16, 0.0844, 0.0627, 0.0456, 0.0342,
                             0.0323, 0.0235, 0.0246},
                            mgh09};
const problem rat43_problem{"Rat43",
                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                            {16.08, 33.83, 65.80, 97.20, 191.55, 326.20, 386.87, 520.53, 590.03,
                             651.92, 724.93, 699.56, 689.96, 637.56, 717.41},
                            rat43};

// The residuals are the model minus the data; the Jacobian is the model's.
void residuals(const int32_t *n, const int32_t *p, const double *b, int32_t *, double *r,
               int32_t *, double *, void *fpass) {
    // The drivers pass fpass through untouched, and it holds the problem being fitted. This lets
    // one pair of callbacks serve every row of the table without global state.
    const problem &pr = *static_cast<const problem *>(fpass);
    // Scratch room only: the model writes its gradient here and it is thrown away.
    vec g(*p);
    for (int32_t i = 0; i < *n; ++i) r[i] = pr.f(b, pr.x[i], g.data()) - pr.y[i];
}

// Must be called with the same fpass as residuals, since both read their data points from it.
void jacobian(const int32_t *n, const int32_t *p, const double *b, int32_t *, double *jac,
              int32_t *, double *, void *fpass) {
    const problem &pr = *static_cast<const problem *>(fpass);
    vec g(*p);
    for (int32_t i = 0; i < *n; ++i) {
        pr.f(b, pr.x[i], g.data());
        // The matrix is stored by columns, n rows to a column, so the derivative in parameter k at
        // point i is at i + k n. With n = 14, the first point's derivative in the second parameter
        // is at index 14.
        for (int32_t k = 0; k < *p; ++k) jac[i + k * *n] = g[k];
    }
}

// One row of the table: the problem, where to start, which driver to use, the settings written
// into iv, and the text that run must return for it.
struct course {
    const problem *pr;
    vec start;
    // Holds 2p numbers when not empty, with each parameter's two bounds side by side: {0, 230, 0,
    // 1} keeps b0 in [0, 230] and b1 in [0, 1]. Equal bounds fix the parameter.
    vec box;  // (lower, upper) pairs; empty: no bounds
    // True passes the jacobian callback to the driver; false selects a driver that gets only the
    // residuals and forms differences itself.
    bool analytic;
    int32_t inits, rdreq, covreq;
    // Must match the text built by run character for character, single spaces included. When a
    // covariance matrix was stored, the word cov and its p (p + 1) / 2 entries follow the
    // parameters.
    const char *want;  // stop code, iterations, f and gradient counts, the model bits, f, x
};

// The %a form writes a finite double exactly, so two equal strings mean equal bits, which a
// rounded decimal would not show. It can still be read by hand: 0x1.ccp+7 is 1.796875 times 128,
// which is 230.
std::string hex(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", x);
    return buf;
}

// Does one fit from fresh work arrays and turns its outcome into a line of text. Nothing is kept
// between calls, so the rows of the table do not depend on their order.
std::string run(const course &c) {
    const int32_t n = static_cast<int32_t>(c.pr->y.size()), p = static_cast<int32_t>(c.start.size());
    // One size serves all four drivers. For Misra1a, with p = 2 and n = 14, liv is 90 and lv is
    // 105 + 48 + 70 + 4 = 227.
    int32_t liv = 82 + 4 * p, lv = 105 + p * (2 * p + 20) + n * (p + 3) + 2 * p;
    std::vector<int32_t> iv(liv, 0);
    vec v(lv, 0.0), x = c.start;
    const int32_t regression = 1;
    divset_(&regression, iv.data(), &liv, &lv, v.data());
    iv[0] = 12;
    // These settings have to come after divset_, which fills iv with defaults and would overwrite
    // them. The IV_ and V_ names are positions counted from 1, hence the - 1 on each use.
    iv[IV_INITS - 1] = c.inits;
    iv[IV_RDREQ - 1] = c.rdreq;
    iv[IV_COVREQ - 1] = c.covreq;
    // The drivers take a plain void pointer, so const has to be cast away here; both callbacks put
    // it back and only read the problem.
    void *fpass = const_cast<problem *>(c.pr);
    // An empty box selects the free drivers and any other box the bounded ones. Infinite bounds
    // are therefore not the same as no bounds: they still go through the bounded code.
    if (c.box.empty()) {
        if (c.analytic)
            dn2g_(&n, &p, x.data(), residuals, jacobian, iv.data(), &liv, &lv, v.data(), nullptr,
                  nullptr, fpass);
        else
            dn2f_(&n, &p, x.data(), residuals, iv.data(), &liv, &lv, v.data(), nullptr, nullptr,
                  fpass);
    } else if (c.analytic) {
        dn2gb_(&n, &p, x.data(), c.box.data(), residuals, jacobian, iv.data(), &liv, &lv,
               v.data(), nullptr, nullptr, fpass);
    } else {
        dn2fb_(&n, &p, x.data(), c.box.data(), residuals, iv.data(), &liv, &lv, v.data(), nullptr,
               nullptr, fpass);
    }
    // The order of these fields is the format of the want strings. Adding or moving one means
    // recording the whole table again.
    std::string out = std::to_string(iv[0]) + " " + std::to_string(iv[IV_NITER - 1]) + " " +
                      std::to_string(iv[IV_NFCALL - 1]) + " " + std::to_string(iv[IV_NGCALL - 1]) +
                      " " + std::to_string(iv[IV_MODEL0 - 1]) + " " + std::to_string(iv[IV_FDH - 1]) +
                      " " + hex(v[V_F - 1]) + " " + hex(v[V_FSAVE - 1]);
    for (double e : x) out += " " + hex(e);
    // A positive entry is the position in v, counted from 1, where the packed matrix starts. Only
    // one triangle is stored: 3 numbers for p = 2 and 10 for p = 4. The rows that set rdreq to 0
    // have no cov part.
    if (iv[IV_COVMAT - 1] > 0) {
        out += " cov";
        for (int32_t k = 0; k < p * (p + 1) / 2; ++k) out += " " + hex(v[iv[IV_COVMAT - 1] - 1 + k]);
    }
    return out;
}

// Gives the row with bounds that can never be reached. Its counts equal those of the free fit from
// the same start, yet the last bits of its parameters differ, so the two need separate strings.
constexpr double inf = HUGE_VAL;

TEST(LeastSquaresCourse, EveryBitOfTheFitsIsKept) {
    // The first row reads: stop code 4, 23 iterations, 29 function and 24 gradient evaluations,
    // then the two model fields, the two function values and the parameters. Bounds show up
    // exactly in the boxed rows: 0x1.9p+7 is the limit 200, 0x1.59p+9 is 690, and
    // 0x1.3333333333333p-2 is the fixed value 0.3.
    const course table[] = {
        // Free: the default Gauss-Newton start, the two difference-Hessian
        // starts of S, and the covariance from R, from gradient and from
        // function-value difference Hessians.
        {&misra1a, {500, 1e-4}, {}, true, 0, 0, 1,
         "4 23 29 24 1 0 0x1.fe2998e300655p-5 0x0p+0 0x1.dde25ec2fa7ap+7 0x1.2070bf0dddbaep-11"},
        {&misra1a, {250, 5e-4}, {}, false, 0, 1, 3,
         "4 7 9 16 1 0 0x1.fe2998e30077bp-5 0x1.1d1e8416d8d02p-23 0x1.dde25ed1e793p+7 0x1.2070bf0359e38p-11 cov 0x1.d4fc2390d110fp+2 -0x1.49a0e96bf556cp-16 0x1.d07fa5874a3e9p-35"},
        {&misra1a, {500, 1e-4}, {}, true, 0, 1, 1,
         "4 23 32 27 1 0 0x1.fe2998e300655p-5 0x1.1cb671a1f37fdp-23 0x1.dde25ec2fa7ap+7 0x1.2070bf0dddbaep-11 cov 0x1.d7ad034eb497bp+2 -0x1.4b8646da26c6dp-16 0x1.d32b99d0e1985p-35"},
        {&misra1a, {500, 1e-4}, {}, true, 0, 1, -1,
         "4 23 35 25 1 0 0x1.fe2998e300655p-5 0x1.1b8196ce97365p-23 0x1.dde25ec2fa7ap+7 0x1.2070bf0dddbaep-11 cov 0x1.dfc193c7db3aep+2 -0x1.5135f7c4a8c32p-16 0x1.db2c65a5ab1bbp-35"},
        {&misra1a, {500, 1e-4}, {}, true, 3, 0, 1,
         "5 34 58 34 1 0 0x1.fe2998e300181p-5 0x1.50e18574a7e93p+12 0x1.dde25ec4ee17cp+7 0x1.2070bf0c7dac6p-11"},
        {&misra1a, {500, 1e-4}, {}, true, 4, 0, 1,
         "5 44 75 47 1 0 0x1.fe2998e3003b8p-5 0x1.50e18574a7e93p+12 0x1.dde25ec20cf03p+7 0x1.2070bf0e8519ep-11"},
        {&boxbod, {1, 1}, {}, true, 0, 0, 1,
         "4 15 26 16 1 0 0x1.2400916ef8f3ep+9 0x0p+0 0x1.ab9e6ab826dd1p+7 0x1.182f835b5169ep-1"},
        {&boxbod, {100, 0.75}, {}, false, 2, 1, 3,
         "4 10 14 22 2 0 0x1.2400916ef8f3ap+9 0x1.7b289c01033afp-8 0x1.ab9e6ab1031f3p+7 0x1.182f8351d5723p-1 cov 0x1.3144a080bd4dcp+7 -0x1.e2b75c89e2d37p-1 0x1.663ece6213b99p-7"},
        {&mgh09_problem, {25, 39, 41.5, 39}, {}, true, 0, 0, 1,
         "4 106 152 107 2 0 0x1.427168309dca8p-13 0x0p+0 0x1.8ade5d15d0c1bp-3 0x1.87bf069312d1cp-3 0x1.f80a1f623db2ep-4 0x1.16a7d841681f8p-3"},
        {&mgh09_problem, {0.25, 0.39, 0.415, 0.39}, {}, true, 3, 1, 3,
         "4 11 30 12 1 0 0x1.427168309dddbp-13 0x1.d89fc607880e7p-7 0x1.8ade5bf0c42adp-3 0x1.87bf0c5c40a4dp-3 0x1.f80a0f55699a6p-4 0x1.16a7dbe62097dp-3 cov 0x1.123ca92021296p-13 -0x1.b6085f258899ap-10 0x1.3bc588e309c71p-5 0x1.579970d62a00bp-14 0x1.10feec11c2586p-7 0x1.ac4e626a198f5p-8 -0x1.9c2acb34f7f5fp-11 0x1.1e627e17a3d1fp-6 0x1.a40ebc7649bc5p-9 0x1.09924d4f06a71p-7"},
        {&mgh09_problem, {0.25, 0.39, 0.415, 0.39}, {}, false, 4, 1, 1,
         "4 9 31 60 2 0 0x1.427168309dc47p-13 0x1.2b23a5a6a2329p-6 0x1.8ade5ca8d59a4p-3 0x1.87bf06d17e2a9p-3 0x1.f80a181aeecabp-4 0x1.16a7d88f042f6p-3 cov 0x1.6f37ba9e9b656p-14 -0x1.3dd2fb100d344p-11 0x1.eaf2b27c582e8p-7 0x1.57c40be878789p-12 0x1.0b36a231f554ep-8 0x1.a09d4832df669p-8 -0x1.398fca21b4963p-12 0x1.acdb6ca445d83p-8 0x1.2e5270c1583dap-10 0x1.8e6a03b3ac613p-9"},
        {&rat43_problem, {100, 10, 1, 1}, {}, true, 0, 1, 3,
         "4 10 15 11 2 0 0x1.12933d4062dd8p+12 0x1.a66546b151b5ap-11 0x1.5dd21d17ee2bp+9 0x1.51bc6bb053a45p+2 0x1.84ee246c28035p-1 0x1.477cd2672e54ap+0 cov 0x1.09c3d17884477p+8 -0x1.37ad192c2d9e7p+4 0x1.15a7ba88666ep+2 -0x1.03586d462006bp+1 0x1.9c3096e025aep-2 0x1.399df01472d9bp-5 -0x1.77f693c21f94p+2 0x1.67b69adeee24bp+0 0x1.0414baf1c01fap-3 0x1.e42b070fc0146p-2"},
        {&rat43_problem, {700, 5, 0.75, 1.3}, {}, false, 2, 0, 1,
         "4 8 11 36 2 0 0x1.12933d4062f6dp+12 0x0p+0 0x1.5dd21cd5352e3p+9 0x1.51bc744ae2203p+2 0x1.84ee2a99858e6p-1 0x1.477cddf956086p+0"},
        // In a box: wide bounds, an active bound, a fixed parameter, the
        // difference-Hessian starts of S with and without a fixed one.
        {&misra1a, {500, 1e-4}, {-inf, inf, -inf, inf}, true, 0, 0, 1,
         "4 23 29 24 1 0 0x1.fe2998e30073ap-5 0x0p+0 0x1.dde25ec2fa7abp+7 0x1.2070bf0dddba6p-11"},
        {&misra1a, {500, 1e-4}, {0, 230, 0, 1}, true, 0, 0, 1,
         "5 7 10 8 2 0 0x1.fb213a3426779p-4 0x0p+0 0x1.ccp+7 0x1.2d957f089aaa1p-11"},
        {&misra1a, {250, 5e-4}, {0, 230, 0, 1}, false, 0, 0, 1,
         "5 4 9 8 2 0 0x1.fb213a34267d4p-4 0x0p+0 0x1.ccp+7 0x1.2d957f091e586p-11"},
        {&misra1a, {500, 1e-4}, {0, 1000, 3e-4, 3e-4}, true, 3, 0, 1,
         "5 3 8 3 1 0 0x1.9a31051f42209p+2 0x1.91eb1e5ce209fp+9 0x1.99f15406f1b2cp+8 0x1.3a92a30553261p-12"},
        {&misra1a, {500, 1e-4}, {0, 1000, 0, 1}, true, 4, 0, 1,
         "5 44 75 47 1 0 0x1.fe2998e3006e8p-5 0x1.50e18574a7e93p+12 0x1.dde25ec20cf51p+7 0x1.2070bf0e85168p-11"},
        {&boxbod, {100, 0.75}, {0, 200, 0, 10}, false, 2, 0, 1,
         "5 8 12 18 2 0 0x1.7c2004d33eb2ep+9 0x0p+0 0x1.9p+7 0x1.4e9df166eb03bp-1"},
        {&mgh09_problem, {25, 39, 41.5, 39}, {0, 1, 0, 1, 0, 1, 0, 1}, true, 0, 0, 1,
         "4 18 25 19 2 0 0x1.427168309fb9bp-13 0x0p+0 0x1.8ade5a5657261p-3 0x1.87bf464684951p-3 0x1.f80a3931889a6p-4 0x1.16a7f6037e2b2p-3"},
        {&mgh09_problem, {0.25, 0.39, 0.415, 0.39}, {0, 1, 0.3, 0.3, 0, 1, 0, 1}, true, 3, 0, 1,
         "5 7 19 8 2 0 0x1.51c56e3a0777fp-13 0x1.8e88458e38144p-9 0x1.82b55c4842ae7p-3 0x1.3333333333333p-2 0x1.3bebe406c2db2p-3 0x1.76640e9768708p-3"},
        {&rat43_problem, {100, 10, 1, 1}, {0, 690, 0, 20, 0, 5, 0.5, 5}, true, 0, 0, 1,
         "4 8 13 9 2 0 0x1.1cc1b5d6d5454p+12 0x0p+0 0x1.59p+9 0x1.7bbf6d2b2da5p+2 0x1.a87c47329f0b4p-1 0x1.7b80897085cefp+0"},
        {&rat43_problem, {700, 5, 0.75, 1.3}, {0, 1000, 0, 20, 0, 5, 0.5, 5}, false, 4, 0, 1,
         "4 9 17 56 2 0 0x1.12933d4062de5p+12 0x1.c9f9b4b52a5f6p+12 0x1.5dd21d056db04p+9 0x1.51bc6dc444be6p+2 0x1.84ee25f9ac147p-1 0x1.477cd50c4a3a8p+0"},
    };
    for (const course &c : table) {
        const std::string got = run(c);
        // The comparison is of text, as got is a std::string. EXPECT lets the loop go on after a
        // mismatch, so one run reports each row that has changed.
        EXPECT_EQ(got, c.want) << c.pr->name << " from " << c.start[0] << ", inits " << c.inits;
    }
}

}  // namespace
