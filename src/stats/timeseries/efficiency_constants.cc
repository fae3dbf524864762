// The tuning constants of Huber's psi and the bisquare for a given
// asymptotic efficiency at the normal model, with the consistency factor
// b = E psi(X)^2: a table of 34 efficiencies refined by bisection, the whole
// table, or b and the efficiency at given constants.  Also the
// single-precision normal distribution function and its upper tail.
#include "stats/timeseries/robust_location.h"

#include "ffi/ffi_types.h"

#include <algorithm>
#include <cmath>

namespace {

// One entry call picks among three jobs from its inputs: a non-positive efficiency asks for the
// table when either constant is non-positive and for a plain evaluation when both are positive,
// while a positive efficiency is looked up in the table. A miss inside the table's range leaves
// two neighbouring rows as a bracket, which is halved separately for each psi, calling that psi's
// moment routine at every trial constant. The Huber moments at larger constants draw on the two
// normal probability functions. The minimum-efficiency output doubles as the status: 0 for
// success, 0.7 for a request out of range, -1 when the halving did not settle.
KELB_ARG_SIGNATURES(ts_efficiency_signatures) = {
    {"chb",
     "eff:real[1] ch:real[1] bh:real[1] eh:real[1] cb:real[1] bb:real[1] eb:real[1] effmin:real[1] "
     "efftab:real[ntab*5] ntab:int[1]"},
};

struct row {
    float eff, ch, bh, cb, bb;
};

// Every column falls from row to row. The search in chb_ relies on this order: the row before the
// stopping row gives the upper end of the bracket for both constants. The row count 34 and last
// index 33 are also written out in chb_.
constexpr row table[34] = {
    {1, 4, 1, 30, 0.987f},           {0.9995f, 3, 0.995f, 15, 0.948f},     {0.999f, 2.8f, 0.991f, 12.5f, 0.927f},
    {0.9985f, 2.675f, 0.987f, 11.3f, 0.911f}, {0.998f, 2.585f, 0.983f, 10.5f, 0.898f},
    {0.9975f, 2.51f, 0.978f, 9.9f, 0.886f},   {0.997f, 2.45f, 0.975f, 9.5f, 0.878f},
    {0.9965f, 2.397f, 0.971f, 9.15f, 0.869f}, {0.996f, 2.35f, 0.967f, 8.85f, 0.861f},
    {0.9955f, 2.313f, 0.963f, 8.6f, 0.853f},  {0.995f, 2.275f, 0.96f, 8.35f, 0.845f},
    {0.994f, 2.212f, 0.953f, 8, 0.833f},      {0.993f, 2.157f, 0.946f, 7.7f, 0.821f},
    {0.992f, 2.11f, 0.939f, 7.45f, 0.811f},   {0.991f, 2.066f, 0.932f, 7.23f, 0.801f},
    {0.99f, 2.026f, 0.926f, 7.04f, 0.791f},   {0.985f, 1.872f, 0.895f, 6.36f, 0.752f},
    {0.98f, 1.757f, 0.866f, 5.92f, 0.722f},   {0.97f, 1.585f, 0.811f, 5.344f, 0.674f},
    {0.96f, 1.45f, 0.758f, 4.964f, 0.636f},   {0.95f, 1.345f, 0.71f, 4.685f, 0.604f},
    {0.94f, 1.256f, 0.665f, 4.465f, 0.577f},  {0.93f, 1.177f, 0.622f, 4.285f, 0.554f},
    {0.92f, 1.106f, 0.581f, 4.132f, 0.533f},  {0.91f, 1.042f, 0.542f, 4, 0.513f},
    {0.9f, 0.982f, 0.505f, 3.883f, 0.496f},   {0.89f, 0.926f, 0.468f, 3.778f, 0.479f},
    {0.88f, 0.874f, 0.434f, 3.684f, 0.464f},  {0.87f, 0.824f, 0.4f, 3.597f, 0.45f},
    {0.86f, 0.777f, 0.368f, 3.518f, 0.437f},  {0.85f, 0.732f, 0.338f, 3.444f, 0.424f},
    {0.8f, 0.53f, 0.204f, 3.137f, 0.369f},    {0.75f, 0.353f, 0.101f, 2.897f, 0.324f},
    {0.7f, 0.192f, 0.033f, 2.698f, 0.286f},
};

constexpr float r = 0.7978845f;  // sqrt(2 / pi)
// Serves both as the distance at which a table row counts as a match and as the stopping error of
// the bisection.
constexpr float tolerance = 0.0003f;

// b and the efficiency of Huber's psi at c.
void huber_moments(float c, float *b, float *e) {
    // Up to 1.5 the integrals of exp(-x^2/2) and x^2 exp(-x^2/2) from 0 to c are summed as power
    // series, each term made from the one before; above it a sum over 1000 steps and the normal
    // tail functions take over.
    if (c <= 1.5f) {
        const double c2 = static_cast<double>(c) * c;
        double a = c, sa = c, t = c2 * c / 3, sb = t;
        for (int k = 1; k <= 1000; ++k) {
            const double f = -c2 / (2.0 * k);
            a *= f * (2 * k - 1) / (2 * k + 1);
            t *= f * (2 * k + 1) / (2 * k + 3);
            sa += a, sb += t;
            if (std::fabs(a / sa) <= 1e-9 && std::fabs(t / sb) <= 1e-9) break;
        }
        // The probability that a standard normal value lies within c of 0. Beyond c psi is
        // constant at c, so that part adds (1 - A) c^2 to b.
        const double A = r * sa;
        *b = static_cast<float>(r * sb + (1 - A) * c2);
        *e = static_cast<float>(A * A / *b);
        return;
    }
    const double h = c / 1000.0;
    double s = 0;
    for (int k = 1; k <= 1000; ++k) {
        const double x = k * h;
        s += x * x * std::exp(-x * x / 2);
    }
    // Upper tail and distribution function at c, so P - q is again the probability of lying within
    // c.
    const float q = pnormt_(&c), P = pnorms_(&c);
    *b = static_cast<float>(2.0 * c * c * q + h * s * r);
    *e = static_cast<float>((static_cast<double>(P) - q) * (static_cast<double>(P) - q) / *b);
}

// b and the efficiency of the bisquare at c.
void bisquare_moments(float c, float *b, float *e) {
    const float c2 = c * c;
    if (c <= 7) {
        const double q = -static_cast<double>(c2) / 2;
        double t[5], T[5];
        // Starts each T[j] as the integral of u^(2j+2) over -1 to 1, with u = x / c; the loop
        // below brings in exp(-c^2 u^2 / 2) term by term.
        for (int j = 0; j < 5; ++j) T[j] = t[j] = static_cast<float>(2.0 / (2 * j + 3));
        for (int k = 1; k <= 1000; ++k) {
            for (int j = 0; j < 5; ++j) {
                t[j] *= (q / k) * (2.0 * j + 2 * k + 1) / (2.0 * j + 2 * k + 3);
                T[j] += t[j];
            }
            if (std::fabs(t[4] / T[4]) <= 1e-9 && std::fabs(t[0] / T[0]) <= 1e-9) break;
        }
        // The factor c^3 comes from substituting x = c u in x^2 dx, and r / 2 is the normal
        // density's constant. The weights 1, -4, 6, -4, 1 expand (1 - u^2)^4 for b, and 1, -2, 1
        // expand (1 - u^2)^2 for B.
        const double K = static_cast<double>(c2) * c * r / 2;
        *b = static_cast<float>(K * (T[0] - 4 * T[1] + 6 * T[2] - 4 * T[3] + T[4]));
        const double B = K * (T[0] - 2 * T[1] + T[2]);
        *e = static_cast<float>(B * B / *b);
        return;
    }
    // The terms of the series above grow until k nears c^2 / 2 and alternate in sign, so at large
    // c they would cancel with loss of digits; a plain sum has no such cancellation. The point x =
    // 0 is left out because it contributes nothing.
    const double h = c / 1000.0;
    double sa = 0, sb = 0;
    for (int k = 1; k <= 1000; ++k) {
        const double x = k * h, u = 1 - x * x / c2, ex = std::exp(-x * x / 2);
        sa += x * x * u * u * u * u * ex;
        sb += x * x * u * u * ex;
    }
    *b = static_cast<float>(h * r * sa);
    const double B = h * r * sb;
    *e = static_cast<float>(B * B / *b);
}

// Bisection of one constant between c and upper; false when 20 evaluations
// did not bring the efficiency within the tolerance.  With one_shot the
// first evaluation stands.
template <typename F>
bool refine(float *c, float upper, float eff, float *b, float *e, bool one_shot, F moments) {
    // On entry c is the lower end of the bracket. For an efficiency of 0.975 Huber's constant
    // starts at 1.585 with upper 1.757, so the first trial is 1.671 and the next lies 0.043 to
    // either side.
    float d = (upper - *c) / 2;
    *c += d;
    float delta = 0;
    for (int k = 0; k < 20; ++k) {
        moments(*c, b, e);
        delta = *e - eff;
        // Halved before the move, so the step is always half the previous one. Efficiency rises
        // with the constant, hence a surplus moves c down.
        d /= 2;
        if (std::fabs(delta) < tolerance || one_shot) return true;
        *c += delta >= 0 ? -d : d;
    }
    return std::fabs(delta) < tolerance;
}

}  // namespace

extern "C" {

float pnormt_(const float *x_) {
    const double x = *x_, h = x * x / 2, phi = 0.3989422804014327 * std::exp(-h);
    double sum;
    // Below h = 20 (|x| under about 6.32) the tail is 0.5 minus a series in h. At x = 0 the bound
    // in the loop is infinite, so it stops at once with 0.5.
    if (h < 20) {
        const float a = static_cast<float>(2.953 * (h + 0.5) + 13.769), b = static_cast<float>(3.774 * (h + 0.5) + 9.321),
                    c = static_cast<float>(8.308 * (h + 0.5) + 3.134);
        // The term count is the smallest of three lines in h: 7 at x = 0, 18 at x = 2.
        const int n = static_cast<int>(std::min({a, b, c}));
        double t = -x * phi;
        sum = 0.5 + t;
        for (int k = 1; k <= n; ++k) {
            if (std::fabs(t) <= n / (static_cast<double>(1e38f) * h)) break;
            t *= h / (k + 0.5);
            sum += t;
        }
    } else {
        // The asymptotic series is cut near k = h + 0.5, past which its terms grow again, and at
        // 26 terms at most.
        const int n = static_cast<int>(std::min(static_cast<float>(h + 0.5), 26.1f));
        double t = phi / x;
        sum = t;
        for (int k = 1; k <= n; ++k) {
            if (std::fabs(t) <= h / static_cast<double>(1e38f)) break;
            t = -t * (k - 0.5) / h;
            sum += t;
        }
        // For negative x the series gives minus the tail beyond |x|, so adding 1 completes the
        // probability.
        if (x < 0) sum += 1;
    }
    return static_cast<float>(sum);
}

float pnorms_(const float *x_) {
    static constexpr float upper[6] = {0.625f, 1.25f, 2, 2.45f, 3.5f, 4.62f};
    static constexpr float centre[6] = {0.3f, 0.925f, 1.625f, 2.225f, 2.95f, 4.15f};
    static constexpr float a[6][10] = {
        {0.164313376f, 0.515630484f, -0.154689133f, -0.140938953f, 0.0727033094f, 0.0335557722f, -0.0227256119f,
         -0.00601608632f, 0.005102864f, 0.000679824036f},
        {0.404588372f, 0.239790425f, -0.221806154f, 0.0568502918f, 0.0476424024f, -0.0346816741f, -0.00202004146f,
         0.00877189636f, -0.00148226495f, -0.00127097534f},
        {0.489221871f, 0.0402361304f, -0.0653837025f, 0.0574203171f, -0.0248597506f, -0.00106770394f,
         0.00721410848f, -0.00308834016f, -0.00034589885f, 0.00067964528f},
        {0.499174178f, 0.00399388839f, -0.0088864034f, 0.0118501959f, -0.0102211293f, 0.00554221869f,
         -0.00138723897f, -0.000450155319f, 0.00056826073f, -8.85003174e-05f},
        {0.49998489f, 9.37514124e-05f, -0.000276571634f, 0.000512656756f, -0.0006638263f, 0.000629787508f,
         -0.000443900179f, 0.000222667106f, -6.19650164e-05f, 1.47915543e-07f},
        {0.5f, 1.87220213e-08f, -7.68560398e-08f, 2.07421337e-07f, -4.21050032e-07f, 6.24717813e-07f,
         -6.40846565e-07f, 6.68777716e-07f, -8.66561265e-07f, 5.48790752e-07f},
    };
    const float x = *x_;
    // Far in the lower tail the result is taken directly as the upper tail at -x, since 0.5 minus
    // a value near 0.5 would lose its digits.
    if (x < -2.3f) {
        const float mx = -x;
        return pnormt_(&mx);
    }
    if (x == 0) return 0.5f;
    const float y = std::fabs(x) * 0.70710677f, s = x > 0 ? 1.0f : -1.0f;
    // Picks the piece whose upper limit is the first not below y; x = 1 gives y = 0.707, piece 1
    // and z = -0.218.
    int i = 0;
    while (i < 6 && y > upper[i]) ++i;
    // Only positive x gets here, as large negative values returned earlier, so the result is 1.
    if (i == 6) return 0.5f * s + 0.5f;
    const float z = y - centre[i];
    float p = a[i][9];
    for (int k = 8; k >= 0; --k) p = p * z + a[i][k];
    return s * p + 0.5f;
}

void chb_(const float *eff_, float *ch, float *bh, float *eh, float *cb, float *bb, float *eb, float *effmin,
          float *efftab, const int32_t *ntab) {
    const float eff = *eff_;
    *effmin = 0.7f;
    if (eff <= 0 && (*ch <= 0 || *cb <= 0)) {
        const long n = *ntab;
        for (long i = 0; i < n; ++i) {
            // Rows asked for beyond the 34th repeat the last one.
            const row &t = table[std::min<long>(i, 33)];
            // The output is column-major with n rows: with n = 34, ch starts at element 34 and cb
            // at 102.
            efftab[i] = t.eff, efftab[i + n] = t.ch, efftab[i + 2 * n] = t.bh;
            efftab[i + 3 * n] = t.cb, efftab[i + 4 * n] = t.bb;
        }
        *effmin = 0;
        return;
    }
    // Read before the search overwrites both constants. When only evaluating they stay equal to
    // the constants, so refine's first step is zero and the given values are kept.
    float upper_h = *ch, upper_b = *cb;
    const bool evaluate_only = eff <= 0;
    if (!evaluate_only) {
        for (int i = 0; i < 34; ++i) {
            const row &t = table[i];
            *ch = t.ch, *bh = t.bh, *cb = t.cb, *bb = t.bb, *eh = *eb = t.eff;
            // The tabled efficiency is reported, not the requested one: 0.9502 returns the 0.95
            // row. Where two rows are near enough, the higher efficiency wins.
            if (std::fabs(t.eff - eff) < tolerance) {
                *effmin = 0;
                return;
            }
            if (t.eff < eff) break;
            upper_h = t.ch, upper_b = t.cb;
        }
        // Leaves with effmin at 0.7 when the request is above 1, below 0.7 or NaN; the outputs
        // then hold the last row visited.
        if (!(eff <= 1 && *effmin <= eff)) return;
    }
    *effmin = 0;
    const bool huber_ok = refine(ch, upper_h, eff, bh, eh, evaluate_only, huber_moments);
    const bool bisquare_ok = refine(cb, upper_b, eff, bb, eb, evaluate_only, bisquare_moments);
    if (!evaluate_only && !(huber_ok && bisquare_ok)) *effmin = -1;
}

}  // extern "C"
