#!/usr/bin/python3
# Reference values for math_functions.S: digamma, trigamma, lbeta, beta,
# log1p and expm1 by mpmath at 50 digits, determinants by mpmath's exact LU
# and the summaries (cov, mad, IQR, weighted.mean) by numpy.  Prints the S
# assignments that math_functions.S holds.
import mpmath
import numpy

mpmath.mp.dps = 50


def num(x):
    if abs(x) < 2.0 ** -1074:  # below the smallest double: S's value is 0
        return "0"
    return mpmath.nstr(mpmath.mpf(x), 17, min_fixed=-5, max_fixed=17, strip_zeros=True)


def s_vector(values):
    return "c(" + ", ".join(values) + ")"


def plain(x):
    return repr(x) if isinstance(x, float) else str(x)


# Near zero, near the root of digamma (1.4616...), huge, negative between
# the poles, and integers given as integer literals.
xs = [1e-8, 0.001, 0.5, 1, 1.4616321449683623, 1.5, 2, 3, 7.25, 9.99, 10, 10.5, 100,
      12345.678, 1e10, -0.5, -1.5, -2.25, -10.75]
print("x <- " + s_vector([plain(x) for x in xs]))
print("psi0 <- " + s_vector([num(mpmath.digamma(mpmath.mpf(x))) for x in xs]))
print("psi1 <- " + s_vector([num(mpmath.polygamma(1, mpmath.mpf(x))) for x in xs]))

# One tiny and one huge argument, both large, both small, equal ones.
ab = [(1, 1), (0.5, 0.5), (2, 3), (1e-3, 1e3), (1, 1e10), (20, 30), (1e6, 1e6),
      (0.1, 12), (9.5, 10.5), (3, 200), (1e-5, 1e-5), (150, 160)]
print("a <- " + s_vector([plain(a) for a, _ in ab]))
print("b <- " + s_vector([plain(b) for _, b in ab]))
print("lbref <- " + s_vector([num(mpmath.log(mpmath.beta(a, b))) for a, b in ab]))
print("bref <- " + s_vector([num(mpmath.beta(a, b)) for a, b in ab]))

us = [1e-300, -1e-20, 1e-15, 1e-10, -1e-7, 0.001, 0.3, -0.3, 0.49, -0.6, -0.999, 1, 10, 700]
print("u <- " + s_vector([plain(u) for u in us]))
print("l1ref <- " + s_vector([num(mpmath.log1p(u)) for u in us]))
print("e1ref <- " + s_vector([num(mpmath.expm1(u)) for u in us]))

# Matrices by columns, as S fills them; the determinant exactly.
mats = [[[2, 1], [1, 3]], [[0, 1], [1, 0]], [[4, -2, 1], [3, 6, -4], [2, 1, 8]],
        [[1e-3, 2, 3], [4, 5e5, 6], [7, 8, 9e-2]],
        [[1, 1 / 2, 1 / 3, 1 / 4], [1 / 2, 1 / 3, 1 / 4, 1 / 5], [1 / 3, 1 / 4, 1 / 5, 1 / 6],
         [1 / 4, 1 / 5, 1 / 6, 1 / 7]]]
for k, m in enumerate(mats):
    cols = [plain(float(m[i][j]) if isinstance(m[i][j], float) else m[i][j])
            for j in range(len(m)) for i in range(len(m))]
    print("m%d <- matrix(%s, %d)" % (k + 1, s_vector(cols), len(m)))
print("dref <- " + s_vector([num(mpmath.det(mpmath.matrix(m))) for m in mats]))

data = [3.1, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5.8, 97]
wts = [1, 2, 0.5, 1, 3, 1, 1, 2, 1, 0.25, 1, 1]
other = [2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4.6, -3]
arr = numpy.array(data)
print("s <- " + s_vector([plain(v) for v in data]))
print("w <- " + s_vector([plain(v) for v in wts]))
print("t <- " + s_vector([plain(v) for v in other]))
print("covref <- %r" % numpy.cov(arr, numpy.array(other))[0, 1])
print("madref <- %r" % (1.4826 * numpy.median(numpy.abs(arr - numpy.median(arr)))))
print("iqrref <- %r" % (numpy.percentile(arr, 75) - numpy.percentile(arr, 25)))
print("wmref <- %r" % numpy.average(arr, weights=numpy.array(wts)))
