// Chambers, Mallows and Stuck.  Every stored value is single; expressions
// are carried in double between stores, as the floating-point unit does.
#include "stats/distributions/stable.h"

#include <cmath>

#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"

namespace {

// The single-precision values nearest pi, pi/2 and pi/4; mytan_ and tan2_ compare against and
// reduce by these same rounded values.
constexpr float pi_s = 3.1415927410125732f;
constexpr float pi2_s = 1.5707963705062866f;
constexpr float pi4_s = 0.7853981852531433f;

// For 0 <= y <= 1 and s = y * y, tan(y * pi/4) is approximated by y * tan_p(s) / tan_q(s). At y =
// 1 both polynomials give about 120.397, so the ratio is 1, as tan(pi/4) requires.
inline double tan_p(double s) { return 129.22103881835938 - 8.87662410736084 * s + 0.052864447236061096 * s * s; }
inline double tan_q(double s) { return 164.52932739257812 - 45.132057189941406 * s + s * s; }

inline float tan2(float x) { return tan2_(&x); }
inline float d2(float z) { return d2_(&z); }

}  // namespace

extern "C" {

// The argument is folded into 0..pi/4, the only range the polynomials cover: past pi/2 by tan(pi -
// y) = -tan(y), past pi/4 by tan(pi/2 - y) = 1/tan(y). For x = 2, y becomes 1.1416 with the sign
// flipped, then 0.4292 with inv set; its tangent 0.4577 gives -2.185.
float mytan_(float *x) {
    bool neg = *x < 0, inv = false;
    float y = std::fabs(*x);
    if (y > pi4_s) {
        y = std::fmod(y, pi_s);
        if (y > pi2_s) {
            neg = !neg;
            y = static_cast<float>(pi_s - y);
        }
        if (y > pi4_s) {
            inv = true;
            y = static_cast<float>(pi2_s - y);
        }
    }
    y = static_cast<float>(y / pi4_s);
    float s = static_cast<float>(static_cast<double>(y) * y);
    float t = static_cast<float>(y * tan_p(s) / tan_q(s));
    if (neg) t = -t;
    if (inv) t = static_cast<float>(1.0 / t);
    return t;
}

float tan2_(float *x) {
    // Only the larger arguments divide by x. Below, the factor y cancels out of the formula, so x
    // = 0 gives 1 instead of 0/0.
    if (std::fabs(*x) > pi4_s) return static_cast<float>(mytan_(x) / static_cast<double>(*x));
    float y = static_cast<float>(std::fabs(*x) / pi4_s);
    float s = static_cast<float>(static_cast<double>(y) * y);
    return static_cast<float>(tan_p(s) / (tan_q(s) * pi4_s));
}

float d2_(float *z) {
    const float v = *z;
    // Near 0 the subtraction exp(v) - 1 would lose its leading digits, so a rational form takes
    // over; at v = 0 it gives 1.
    if (std::fabs(v) > 0.1f) return static_cast<float>((std::exp(v) - 1) / static_cast<double>(v));
    double s = static_cast<double>(v) * v;
    double p = 840.0668525364832 + 20.001114158996458 * s;
    double q = 1680.1337050729664 + 180.01337040739 * s + s * s;
    return static_cast<float>(2 * p / (q - v * p));
}

float srstab_(float *alpha, float *beta, float *u, float *w) {
    // The formulas run in eps = 1 - alpha so that they stay finite at alpha = 1, where eps is 0.
    // Since tan2 is tan(x)/x, a is tan(phi) and b is tan(eps * phi).
    const float eps = static_cast<float>(1.0 - *alpha);
    const float phi = static_cast<float>((*u - 0.5) * pi2_s);
    const float a = static_cast<float>(phi * static_cast<double>(tan2(phi)));
    const float bb = tan2(static_cast<float>(static_cast<double>(eps) * phi));
    const float b = static_cast<float>(static_cast<double>(eps) * phi * bb);
    float tau;
    // Both branches give beta * eps / tan(eps * pi/2). The second rewrites it through tan(pi/2 -
    // t) = 1/tan(t), because near eps = -1 the tangent in the first grows without bound.
    if (eps > -0.99f)
        tau = static_cast<float>(*beta / (tan2(static_cast<float>(eps * static_cast<double>(pi2_s))) * static_cast<double>(pi2_s)));
    else
        tau = static_cast<float>(static_cast<double>(*beta) * pi2_s * eps * (1.0 - eps) *
                                 tan2(static_cast<float>((1.0 - eps) * pi2_s)));
    float a2, a2p, b2, b2p;
    // With a close to 1, rounding a * a to single before subtracting it from 1 would leave few
    // correct digits, so the squares stay in double here.
    if (a > 0.99f) {
        double aa = static_cast<double>(a) * a, bsq = static_cast<double>(b) * b;
        a2 = static_cast<float>(1 - aa), a2p = static_cast<float>(1 + aa);
        b2 = static_cast<float>(1 - bsq), b2p = static_cast<float>(1 + bsq);
    } else {
        float aa = static_cast<float>(static_cast<double>(a) * a);
        float bsq = static_cast<float>(static_cast<double>(b) * b);
        a2 = static_cast<float>(1.0 - aa), a2p = static_cast<float>(1.0 + aa);
        b2 = static_cast<float>(1.0 - bsq), b2p = static_cast<float>(1.0 + bsq);
    }
    const float z = static_cast<float>(static_cast<double>(a2p) * (b2 + 2.0 * phi * bb * tau) /
                                       (static_cast<double>(*w) * a2 * b2p));
    const float l = std::log(z);
    // This is (z^(eps / alpha) - 1) / eps without a division by eps; at eps = 0 it is simply
    // log(z).
    const float d = static_cast<float>(d2(static_cast<float>(eps * static_cast<double>(l) / (1.0 - eps))) *
                                       static_cast<double>(l) / (1.0 - eps));
    return static_cast<float>((1.0 + static_cast<double>(eps) * d) * 2 *
                                  ((static_cast<double>(a) - b) * (1.0 + static_cast<double>(a) * b) -
                                   static_cast<double>(phi) * tau * bb * (static_cast<double>(b) * a2 - 2.0 * a)) /
                                  (static_cast<double>(a2) * b2p) +
                              static_cast<double>(tau) * d);
}

void stable_(double *x, double *alpha, double *beta, double *u, double *w) {
    float fa = static_cast<float>(*alpha), fb = static_cast<float>(*beta);
    float fu = static_cast<float>(*u), fw = static_cast<float>(*w);
    *x = srstab_(&fa, &fb, &fu, &fw);
}

double S_rstab(double alpha, double beta) {
    // Uniform first, exponential second: swapping the two calls would change the numbers a given
    // seed produces.
    double u = S_runif();
    double w = S_rexp();
    double x;
    stable_(&x, &alpha, &beta, &u, &w);
    return x;
}

}  // extern "C"
