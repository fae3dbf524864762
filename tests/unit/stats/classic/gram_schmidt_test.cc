// Gram-Schmidt QR with column insertion: factorisations and insertions
// against numpy.linalg.qr (golden/make_gram_schmidt.py), the control block's
// acceptance paths, the reflections, and the position checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "layer_fixture.h"
#include "stats/classic/classic_state.h"
#include "stats/classic/gram_schmidt.h"

namespace {

using kelb_test::error_of;

class GramSchmidt : public kelb_test::LayerTest {};

struct qr_case {
    int32_t n, p, l;
    std::vector<double> x, r;
};

std::vector<qr_case> read_cases() {
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/classic/golden/gram_schmidt.txt");
    std::vector<qr_case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string word;
        qr_case c;
        f >> word >> c.n >> c.p >> c.l >> word;
        std::vector<double> *into = &c.x;
        while (f >> word) {
            if (word == "r:") {
                into = &c.r;
            } else {
                into->push_back(std::stod(word));
            }
        }
        cases.push_back(c);
    }
    return cases;
}

// Checks q (n by p) and r (ld by p, upper p by p) against x and the
// reference R, whose rows have a non-negative diagonal.
void expect_factorisation(const qr_case &c, const std::vector<float> &q, const std::vector<float> &r, int32_t ld,
                          const std::string &what) {
    const int32_t n = c.n, p = c.p;
    double scale = 0;
    for (double v : c.x) scale = std::max(scale, std::fabs(v));
    for (int32_t i = 0; i < p; i++) {
        const double sign = r[i + i * ld] < 0 ? -1 : 1;
        for (int32_t j = i; j < p; j++)
            EXPECT_NEAR(sign * r[i + j * ld], c.r[i + j * p], 2e-5 * scale * std::sqrt(double(n)))
                << what << " r(" << i + 1 << "," << j + 1 << ")";
    }
    for (int32_t a = 0; a < p; a++)
        for (int32_t b = 0; b < p; b++) {
            double dot = 0;
            for (int32_t i = 0; i < n; i++) dot += double(q[i + a * n]) * q[i + b * n];
            EXPECT_NEAR(dot, a == b ? 1 : 0, 2e-5) << what << " q'q(" << a + 1 << "," << b + 1 << ")";
        }
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = 0; j < p; j++) {
            double qr = 0;
            for (int32_t k = 0; k <= j; k++) qr += double(q[i + k * n]) * r[k + j * ld];
            EXPECT_NEAR(qr, c.x[i + j * n], 2e-5 * scale) << what << " (qr)(" << i + 1 << "," << j + 1 << ")";
        }
}

TEST_F(GramSchmidt, FactorsAndInsertsLikeNumpy) {
    const auto cases = read_cases();
    ASSERT_EQ(cases.size(), 6u);
    for (const auto &c : cases) {
        const int32_t n = c.n, p = c.p;
        const std::vector<float> x(c.x.begin(), c.x.end());
        std::vector<float> q(n * p, 0), r(p * p, -7);  // below the diagonal stays as given
        gs_(x.data(), &n, &p, q.data(), r.data());
        const std::string what = "qr " + std::to_string(n) + "x" + std::to_string(p);
        expect_factorisation(c, q, r, p, what);
        EXPECT_FALSE(orthog_failed()) << what;
        if (p > 1) {
            EXPECT_EQ(r[1], -7) << what;
        }
        if (c.l == p) continue;
        // The other columns first (in their order), then column l inserted.
        std::fill(q.begin(), q.end(), 0);
        std::fill(r.begin(), r.end(), 0);
        std::vector<float> col(n);
        for (int32_t k = 1, j = 1; j <= p; j++) {
            if (j == c.l) continue;
            std::copy(x.begin() + (j - 1) * n, x.begin() + j * n, col.begin());
            icol_(&n, &k, q.data(), r.data(), &k, col.data(), &p);
            k++;
        }
        std::copy(x.begin() + (c.l - 1) * n, x.begin() + c.l * n, col.begin());
        icol_(&n, &p, q.data(), r.data(), &c.l, col.data(), &p);
        expect_factorisation(c, q, r, p, what + " inserted at " + std::to_string(c.l));
    }
}

TEST_F(GramSchmidt, OrthogonalisationPaths) {
    classic_state &st = classic_st();
    const int32_t yes = -1, no = 0;
    // The basis e1, e2 of R^3 (as gs_ sets the control block).
    const float q[] = {1, 0, 0, 0, 1, 0};
    st.orthog_control.coef_weight = 0, st.orthog_control.ratio = 1.4f, st.orthog_control.rel_tol = 1.2e-7f;
    const int32_t n = 3, two = 2, zero = 0;
    {   // k = 0: accepted at once, divided by its own norm
        float x[] = {3, 0, 4}, coef[1] = {9}, rho;
        orthog_(&n, &zero, q, x, coef, &rho, &yes, &two);
        EXPECT_EQ(rho, 5);
        EXPECT_FLOAT_EQ(x[0], 0.6f);
        EXPECT_FLOAT_EQ(x[2], 0.8f);
        EXPECT_EQ(coef[0], 9);
    }
    {   // a vector in the span: negligible residual, coefficients kept
        float x[] = {2, -3, 0}, coef[2], rho;
        orthog_(&n, &two, q, x, coef, &rho, &no, &two);
        EXPECT_EQ(rho, 0);
        EXPECT_EQ(coef[0], 2);
        EXPECT_EQ(coef[1], -3);
        EXPECT_FALSE(orthog_failed());
    }
    {   // a zero column normalised: 0/0 left in place
        float x[] = {0, 0, 0}, coef[2], rho = 1;
        orthog_(&n, &two, q, x, coef, &rho, &yes, &two);
        EXPECT_EQ(rho, 0);
        EXPECT_TRUE(std::isnan(x[0]));
    }
    {   // n = k: the residual is zero after one pass, and no failure
        const float basis[] = {1, 0, 0, 1};
        const int32_t n2 = 2;
        float x[] = {5, 7}, coef[2], rho;
        orthog_(&n2, &two, basis, x, coef, &rho, &yes, &two);
        EXPECT_EQ(rho, 0);
        EXPECT_EQ(x[0], 0);
        EXPECT_EQ(coef[1], 7);
        EXPECT_FALSE(orthog_failed());
    }
    {   // without gs_'s parameters an ordinary vector never settles
        st.orthog_control.coef_weight = 0, st.orthog_control.ratio = 0, st.orthog_control.rel_tol = 0;
        float x[] = {1, 2, 2}, coef[2], rho;
        orthog_(&n, &two, q, x, coef, &rho, &yes, &two);
        EXPECT_TRUE(orthog_failed());
        EXPECT_EQ(rho, 3);               // the norm it came in with
        EXPECT_EQ(x[2], 2);              // unnormalised residual
        EXPECT_EQ(coef[1], 2);           // the first pass's, then four zero passes
    }
}

TEST_F(GramSchmidt, Reflections) {
    struct row {
        float a, b, t, c, s;
    };
    const row rows[] = {
        {3, 0, 3, 1, 0},         // b = 0: the identity on the first, a negation on the second
        {0, 2, 2, 0, 1},         // a = 0: t = |b|
        {0, -2, 2, 0, -1},
        {-3, 4, -5, 0.6f, -0.8f},  // t keeps the sign of a
        {3e30f, 4e30f, 5e30f, 0.6f, 0.8f},  // no overflow in the squares
    };
    for (const row &w : rows) {
        float a = w.a, b = w.b, c, s;
        calcrf_(&a, &b, &c, &s);
        EXPECT_FLOAT_EQ(a, w.t) << w.a << "," << w.b;
        EXPECT_EQ(b, w.b == 0 ? w.b : 0) << w.a << "," << w.b;
        EXPECT_FLOAT_EQ(c, w.c) << w.a << "," << w.b;
        EXPECT_FLOAT_EQ(s, w.s) << w.a << "," << w.b;
        if (w.c == -1) continue;  // the form through s/(1 + c) needs c > -1
        // Applied over strided pairs: (c x + s y, s x - c y).
        float x[] = {1, 99, 2, 99}, y[] = {5, -1, 3};
        const int32_t k1 = 2, k2 = 3, incx = 2, incy = 1;
        applrf_(&c, &s, &k1, &k2, x, y, &incx, &incy);
        EXPECT_FLOAT_EQ(x[0], c * 1 + s * 5);
        EXPECT_FLOAT_EQ(y[0], s * 1 - c * 5);
        EXPECT_FLOAT_EQ(x[2], c * 2 + s * -1);
        EXPECT_NEAR(y[1], s * 2 - c * -1, 1e-6);
        EXPECT_EQ(x[1], 99);
        EXPECT_EQ(y[2], 3);
    }
}

TEST_F(GramSchmidt, InsertionPositionsChecked) {
    float q[4] = {1, 0, 0, 1}, r[4] = {1, 0, 0, 1}, col[2] = {1, 1};
    const int32_t n = 2, k = 2, zero = 0, three = 3, one = 1;
    rtl_test::captured_output cap;
    const std::string msg = "icol: column position or leading dimension out of range";
    EXPECT_EQ(error_of(ev, [&] { icol_(&n, &k, q, r, &three, col, &k); }), msg);
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [&] { icol_(&n, &k, q, r, &zero, col, &k); }), msg);
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [&] { icol_(&n, &k, q, r, &one, col, &one); }), msg);
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(r[0], 1);
}

}  // namespace
