#!/usr/bin/python3
# Reference values of choose, lchoose, factorial and lfactorial for
# combinations.S, worked out by mpmath at 50 digits: choose(n, k) as the
# falling factorial n (n - 1) ... (n - k + 1) over k!, factorial(x) as
# gamma(x + 1).  Prints the S assignments that combinations.S holds.
import mpmath

mpmath.mp.dps = 50

# (n, k) with a nonzero coefficient; integer and non-integer n, short and
# long products, negative n.
pairs = [(0, 0), (1, 0), (5, 2), (10, 3), (20, 10), (50, 25), (52, 5), (56, 28),
         (60, 30), (100, 50), (1000, 3), (1000, 500), (1e6, 2), (2**40, 2),
         (-3, 2), (-5, 3), (-7, 35), (0.5, 3), (4.5, 2), (-2.5, 4), (10.3, 5),
         (-2.5, 40), (100.5, 50), (7.25, 31), (1e10 + 0.5, 3),
         (1e6, 40), (1e15, 40), (2.5e8 + 0.5, 100), (5000, 2500)]


def choose(n, k):
    return mpmath.ff(mpmath.mpf(n), k) / mpmath.factorial(k)


def num(x):
    return mpmath.nstr(x, 17, min_fixed=-5, max_fixed=17, strip_zeros=True)


def s_vector(values):
    return "c(" + ", ".join(values) + ")"


def plain(x):
    return repr(x) if isinstance(x, float) else str(x)


print("n <- " + s_vector([plain(n) for n, _ in pairs]))
print("k <- " + s_vector([str(k) for _, k in pairs]))
values = [choose(n, k) for n, k in pairs]
print("ref <- " + s_vector([num(v) for v in values]))
print("lref <- " + s_vector([num(mpmath.log(abs(v))) for v in values]))
# Integer coefficients below 2^53 must come out exactly.
print("exact <- " + s_vector(["T" if float(n).is_integer() and abs(v) < 2**53 else "F"
                              for (n, k), v in zip(pairs, values)]))

xs = [0, 1, 5, 10, 20, 170, 0.5, 2.5, -0.5, 3.75]
print("x <- " + s_vector([plain(x) for x in xs]))
print("fref <- " + s_vector([num(mpmath.gamma(mpmath.mpf(x) + 1)) for x in xs]))
ls = [0, 1, 10, 100, 1000, 1e5, 0.5, 1e10]
print("lx <- " + s_vector([plain(x) for x in ls]))
print("lfref <- " + s_vector([num(mpmath.loggamma(mpmath.mpf(x) + 1)) for x in ls]))
