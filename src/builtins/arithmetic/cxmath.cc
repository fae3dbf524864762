// The complex element loops of do_math, one per code, in place, and the
// inverse trigonometric kernels.  Missing elements (a NaN in either part)
// are left alone except by the cumulative sum and product.
#include "builtins/arithmetic/cxmath.h"

#include <cmath>

#include "builtins/arithmetic/na.h"
#include "numerical/elementary/elementary.h"
#include "core/core.h"
#include "storage/storage.h"

namespace {

inline bool missing(const s_complex &z) { return z.re != z.re || z.im != z.im; }
// The tests are strict, so a value equal to the bound still passes.
inline bool outside(double v, double bound) { return v < -bound || v > bound; }

// For present elements that turn missing during the computation; the flag records this besides the
// NA itself.
inline void na_with_warning(s_complex &z, evaluator_record *ev) {
    set_na3(&z, S_MODE_COMPLEX, NA_CODE_NA, ev);
    na_generated() = 1;
}
inline void real_infinite(s_complex &z, evaluator_record *ev) {
    set_inf(&z, S_MODE_COMPLEX, 1, ev);  // the imaginary part stays
}

// sqrt(a^2 - 1) for a that is at least 1 but may round just below it.
inline double root_a2m1(double a) {
    double t = a * a - 1;
    return std::sqrt(t > 0 ? t : 0.0);
}

// The shared first steps of asin and acos.
void asin_acos_parts(const s_complex &z, double *a, double *b) {
    // r1 and r2 are the distances from z to -1 and to 1. Their half-sum is at least 1 and their
    // half-difference lies in [-1, 1]; the clamp keeps rounding from pushing b outside, where asin
    // and acos give NaN. For z = 2: r1 = 3, r2 = 1, a = 2, b = 1.
    double r1 = std::hypot(z.re + 1, z.im), r2 = std::hypot(z.re - 1, z.im);
    *a = (r1 + r2) / 2;
    double bb = (r1 - r2) / 2;
    *b = bb < -1 ? -1 : (bb > 1 ? 1 : bb);
}
// Chooses the sign of the imaginary part, for which the logarithm gives only a magnitude. Reals
// from 1 upward count with the lower half-plane.
inline bool flip_imag(const s_complex &z) { return z.im < 0 || (z.im == 0 && z.re >= 1); }

// f gets a reference and edits the element in place. A return inside f ends that element only, not
// the loop.
template <typename F>
inline void each_present(s_complex *v, long n, F f) {
    for (long i = 0; i < n; i++)
        if (!missing(v[i])) f(v[i]);
}

}  // namespace

extern "C" {

S_EXPORT int cx_asin(s_complex *z) {
    double a, b;
    asin_acos_parts(*z, &a, &b);
    double im = std::log(a + root_a2m1(a));
    // flip_imag needs the original value, so z may be overwritten only after this line. For z = 2
    // the result is about 1.571 - 1.317i.
    if (flip_imag(*z)) im = -im;
    z->re = std::asin(b);
    z->im = im;
    return 0;
}

S_EXPORT int cx_acos(s_complex *z) {
    double a, b;
    asin_acos_parts(*z, &a, &b);
    // The sign is opposite to that in cx_asin, so that the two results add up to pi/2. For z = 2
    // this gives about 0 + 1.317i.
    double im = -std::log(a + root_a2m1(a));
    if (flip_imag(*z)) im = -im;
    z->re = std::acos(b);
    z->im = im;
    return 0;
}

S_EXPORT int cx_atan(s_complex *z) {
    const double x = z->re, y = z->im;
    double r = std::hypot(x, y), r1 = std::hypot(x, y + 1), r2 = std::hypot(x, y - 1);
    // r1 and r2 are the distances to -i and i, the poles. Leaving here avoids a division by zero
    // or the logarithm of zero below.
    if (r1 == 0 || r2 == 0) {
        z->re = dPosInf;
        z->im = y < 0 ? dNegInf : dPosInf;
        return 0;
    }
    // The real part is half the angle of the point (u, v), the imaginary part half the logarithm
    // of the distance ratio. For z = 1: u = 0 and v = 2, so the angle is pi/2 and the result pi/4,
    // with imaginary part 0.
    double u = 1 - r * r, v = 2 * x;
    double im = std::log(r1 / r2) / 2;
    // On the cut above i the other side's value is taken, so that the
    // inverse hyperbolic tangent of a real above 1 is the principal one.
    if (x == 0 && y > 1) im = -im;
    // Adding 0.0 turns a v of -0 into +0, so atan2 gives pi rather than -pi when u is negative.
    z->re = (u == 0 && v == 0 ? 0.0 : std::atan2(v + 0.0, u)) / 2;
    z->im = im;
    return 0;
}

}  // extern "C"

void cx_math(int code, s_object *d, const math_args &p, s_object *call, evaluator_record *ev) {
    s_complex *v = d->value.Complex;
    const long n = d->length;
    const double E = double_exp_limit, T = double_trig_limit, G = double_gamma_limit;

    switch (code) {
    case MATH_ABS: {
        for (long i = 0; i < n; i++) {
            s_complex &z = v[i];
            if (missing(z)) {
                // The modulus of a missing element is missing.
                int c = test_na(&z, S_MODE_COMPLEX, ev);
                // The code may carry both kinds of missing value; NA then wins over NaN.
                set_na3(&z.re, S_MODE_DOUBLE, c & NA_CODE_NA ? NA_CODE_NA : NA_CODE_NAN, ev);
            } else {
                z.re = std::hypot(z.re, z.im);
            }
            z.im = 0;
        }
        // The data are real by now, with zero imaginary parts. If coedata returns another object,
        // its contents are copied over d so that the caller's pointer sees the double data, and
        // the name d had is put back.
        s_object *c = coedata(d, S_MODE_DOUBLE, 0, 0, ev);
        if (c != d) {
            char *name = d->name;
            *d = *c;
            d->name = name;
        }
        return;
    }
    case MATH_FLOOR: each_present(v, n, [](s_complex &z) { z = {std::floor(z.re), std::floor(z.im)}; }); return;
    case MATH_CEILING: each_present(v, n, [](s_complex &z) { z = {std::ceil(z.re), std::ceil(z.im)}; }); return;
    case MATH_TRUNC:
        each_present(v, n, [](s_complex &z) {
            // Floors the magnitude and restores the sign: -2.7 gives -2, where floor alone gives
            // -3.
            auto t = [](double q) { return q < 0 ? -std::floor(-q) : std::floor(q); };
            z = {t(z.re), t(z.im)};
        });
        return;
    case MATH_ROUND:
        each_present(v, n, [&](s_complex &z) {
            z = {round_rule(z.re, p.multiplier, p.scale), round_rule(z.im, p.multiplier, p.scale)};
        });
        return;
    case MATH_LOG:
        each_present(v, n, [&](s_complex &z) {
            // Zero has no logarithm. For -1 the result is 0 + pi i, even when the imaginary part
            // is -0, because 0.0 is added to it.
            if (z.re == 0 && z.im == 0)
                na_with_warning(z, ev);
            else
                z = {std::log(std::hypot(z.re, z.im)), std::atan2(z.im + 0.0, z.re)};
        });
        return;
    case MATH_EXP:
        each_present(v, n, [&](s_complex &z) {
            // The angle is tested first: an imaginary part beyond T gives NA even where the real
            // part would make the result 0.
            if (outside(z.im, T)) {
                na_with_warning(z, ev);
            } else if (z.re > E) {
                real_infinite(z, ev);
            } else {
                double e = z.re < -E ? 0.0 : std::exp(z.re);
                z = {e * std::cos(z.im), e * std::sin(z.im)};
            }
        });
        return;
    case MATH_SIN:
    case MATH_COS:
        each_present(v, n, [&](s_complex &z) {
            // The real part is the angle and the imaginary part drives the growth. For sinh and
            // cosh the two limits change places.
            if (outside(z.re, T)) {
                na_with_warning(z, ev);
            } else if (outside(z.im, E)) {
                real_infinite(z, ev);
            } else if (code == MATH_SIN) {
                z = {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
            } else {
                z = {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
            }
        });
        return;
    case MATH_TAN:
        each_present(v, n, [&](s_complex &z) {
            // The formula works on doubled parts, so the limits apply to 2 * z.re and 2 * z.im. A
            // zero denominator marks a pole.
            double a = 2 * z.re, b = 2 * z.im;
            if (outside(a, T) || outside(b, E)) {
                na_with_warning(z, ev);
                return;
            }
            double dn = std::cos(a) + std::cosh(b);
            if (dn == 0)
                na_with_warning(z, ev);
            else
                z = {std::sin(a) / dn, std::sinh(b) / dn};
        });
        return;
    case MATH_ATAN: each_present(v, n, [](s_complex &z) { cx_atan(&z); }); return;
    case MATH_ASIN: each_present(v, n, [](s_complex &z) { cx_asin(&z); }); return;
    case MATH_ACOS: each_present(v, n, [](s_complex &z) { cx_acos(&z); }); return;
    case MATH_SINH:
    case MATH_COSH:
        each_present(v, n, [&](s_complex &z) {
            if (outside(z.im, T)) {
                na_with_warning(z, ev);
            } else if (outside(z.re, E)) {
                real_infinite(z, ev);
            } else if (code == MATH_SINH) {
                z = {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
            } else {
                z = {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
            }
        });
        return;
    case MATH_TANH:
        each_present(v, n, [&](s_complex &z) {
            double a = 2 * z.re, b = 2 * z.im;
            if (outside(b, T) || outside(a, E)) {
                na_with_warning(z, ev);
                return;
            }
            double dn = std::cosh(a) + std::cos(b);
            if (dn == 0)
                na_with_warning(z, ev);
            else
                z = {std::sinh(a) / dn, std::sin(b) / dn};
        });
        return;
    case MATH_ASINH:
        each_present(v, n, [](s_complex &z) {
            // Uses asinh(z) = -i asin(i z), on a copy because cx_asin overwrites its argument.
            s_complex w = {-z.im, z.re};  // i z
            cx_asin(&w);
            z = {w.im, -w.re};  // -i w
        });
        return;
    case MATH_ACOSH:
        each_present(v, n, [](s_complex &z) {
            // i acos(z), turned to the principal half-plane wherever acos
            // took the lower side: below the real axis and on [1, Inf).
            bool flip = flip_imag(z);
            s_complex w = z;
            cx_acos(&w);
            // For z = 2, w is about 0 + 1.317i, so this gives -1.317 and the flip turns it into
            // 1.317.
            z = {-w.im, w.re};
            if (flip) z = {-z.re, -z.im};
        });
        return;
    case MATH_ATANH:
        each_present(v, n, [&](s_complex &z) {
            // cx_atan would return infinities at these two poles, so they are caught before the
            // call.
            if (z.im == 0 && std::fabs(z.re) == 1) {
                na_with_warning(z, ev);
                return;
            }
            bool above_one = z.im == 0 && z.re > 1;
            s_complex w = {-z.im, z.re};  // i z
            cx_atan(&w);
            // For z = 2, cx_atan of 2i gives about 1.571 - 0.549i. Multiplying by i instead of -i
            // makes that 0.549 + 1.571i.
            z = above_one ? s_complex{-w.im, w.re} : s_complex{w.im, -w.re};
        });
        return;
    case MATH_CUMSUM: {
        s_complex s = {0, 0};
        bool seen = false;
        for (long i = 0; i < n; i++) {
            // After the first missing element all later ones become NA: 1, NA, 3 gives 1, NA, NA.
            if (seen || missing(v[i])) {
                seen = true;
                na_with_warning(v[i], ev);
            } else {
                s = {s.re + v[i].re, s.im + v[i].im};
                v[i] = s;
            }
        }
        return;
    }
    case MATH_SIGNIF:
        each_present(v, n, [&](s_complex &z) {
            // An infinite element has no significant digits to round and stays as it is.
            if (test_inf(&z, S_MODE_COMPLEX)) return;
            z = {signif_digits(z.re, p.digits), signif_digits(z.im, p.digits)};
        });
        return;
    case MATH_GAMMA:
        each_present(v, n, [&](s_complex &z) {
            // Zero and the negative integers are poles of the gamma function, so they give NA; the
            // limit G comes first and gives an infinite real part.
            if (z.re > G)
                real_infinite(z, ev);
            else if (z.im == 0 && z.re < 1 && std::floor(z.re) == z.re)
                na_with_warning(z, ev);
            else
                cx_gamma(&z);
        });
        return;
    case MATH_LGAMMA:
        each_present(v, n, [&](s_complex &z) {
            if (z.im == 0 && z.re < 1 && std::floor(z.re) == z.re)
                na_with_warning(z, ev);
            else
                cx_lgamma(&z);
        });
        return;
    case MATH_CUMPROD: {
        s_complex q = {1, 0};
        int seen = 0;
        for (long i = 0; i < n; i++) {
            // The codes accumulate, so when an NA follows a NaN, set_na3 receives both kinds from
            // that element on.
            if (missing(v[i])) seen |= test_na(v + i, S_MODE_COMPLEX, ev);
            if (seen) {
                set_na3(v + i, S_MODE_COMPLEX, seen, ev);
                na_generated() = 1;
            } else {
                // Both parts need the old q, so the new product is built whole before it is
                // assigned.
                q = {q.re * v[i].re - q.im * v[i].im, q.re * v[i].im + q.im * v[i].re};
                v[i] = q;
            }
        }
        return;
    }
    case MATH_CUMMAX: s_error_call(call, ev, "cummax not defined for complex numbers");
    default:
        s_error_call(call, ev, "Invalid internal code for math function: %ld", static_cast<long>(code));
    }
}
