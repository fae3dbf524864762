# digamma, trigamma, lbeta, beta, log1p, expm1, det and the summaries cov,
# mad, IQR and weighted.mean against mpmath at 50 digits and numpy
# (golden/make_math_functions.py prints the tables below).  Each check lists the
# cases that fail.
x <- c(1e-08, 0.001, 0.5, 1, 1.4616321449683622, 1.5, 2, 3, 7.25, 9.99, 10, 10.5, 100, 12345.678, 10000000000.0, -0.5, -1.5, -2.25, -10.75)
psi0 <- c(-100000000.57721565, -1000.5755719318103, -1.9635100260214235, -0.57721566490153286, -9.2412655217294275e-17, 0.036489973978576521, 0.42278433509846714, 0.92278433509846714, 1.910453526883736, 2.2507003728312011, 2.2517525890667211, 2.3030010342976864, 4.6001618527380874, 9.4210208207417609, 23.025850929890457, 0.036489973978576521, 0.70315664064524319, 4.1585835646579723, -0.72089576016716117)
psi1 <- c(10000000000000001.0, 1000001.6425331958, 4.9348022005446793, 1.6449340668482264, 0.96767224544762125, 0.93480220054467931, 0.64493406684822644, 0.39493406684822644, 0.14787923315893217, 0.10527695014824178, 0.10516633568168575, 0.099916956059126733, 0.010050166663333571, 8.1003287231112069e-5, 1.00000000005e-10, 8.9348022005446793, 9.3792466449891238, 19.379410511869137, 19.650378280099093)
a <- c(1, 0.5, 2, 0.001, 1, 20, 1000000.0, 0.1, 9.5, 3, 1e-05, 150)
b <- c(1, 0.5, 3, 1000.0, 10000000000.0, 30, 1000000.0, 12, 10.5, 200, 1e-05, 160)
lbref <- c(0, 1.1447298858494002, -2.4849066497880003, 6.9002716296879549, -23.025850929940457, -33.968820791977383, -1386300.0033629211, 2.0080132268093516, -13.709925546998462, -15.216742791448372, 12.206072645365683, -215.96917996914297)
bref <- c(1.0, 3.1415926535897932, 0.083333333333333333, 992.54428348605349, 1.0e-10, 1.7681885473062027e-15, 0, 7.4485041486059127, 1.1113605783432704e-6, 2.4629328604502241e-7, 199999.99996710178, 1.6061158879580488e-94)
u <- c(1e-300, -1e-20, 1e-15, 1e-10, -1e-07, 0.001, 0.3, -0.3, 0.49, -0.6, -0.999, 1, 10, 700)
l1ref <- c(1.0e-300, -9.9999999999999995e-21, 9.9999999999999958e-16, 9.9999999995000004e-11, -1.0000000500000033e-7, 0.00099950033308353319, 0.26236426446749104, -0.35667494393873236, 0.39877611995736777, -0.91629073187415501, -6.9077552789821362, 0.69314718055994531, 2.3978952727983705, 6.5525078870345901)
e1ref <- c(1.0e-300, -9.9999999999999995e-21, 1.0000000000000006e-15, 1.00000000005e-10, -9.9999995000000162e-8, 0.0010005001667083417, 0.34985880757600309, -0.25918177931828213, 0.63231621995537896, -0.45118836390597356, -0.63175249538633708, 1.7182818284590452, 22025.465794806717, 1.0142320547350045e+304)
m1 <- matrix(c(2, 1, 1, 3), 2)
m2 <- matrix(c(0, 1, 1, 0), 2)
m3 <- matrix(c(4, 3, 2, -2, 6, 1, 1, -4, 8), 3)
m4 <- matrix(c(0.001, 4, 7, 2, 500000.0, 8, 3, 6, 0.09), 3)
m5 <- matrix(c(1, 0.5, 0.3333333333333333, 0.25, 0.5, 0.3333333333333333, 0.25, 0.2, 0.3333333333333333, 0.25, 0.2, 0.16666666666666666, 0.25, 0.2, 0.16666666666666666, 0.14285714285714285), 4)
dref <- c(5.0, -1.0, 263.0, -10499775.768, 1.6534391534393745e-7)
s <- c(3.1, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5.8, 97)
w <- c(1, 2, 0.5, 1, 3, 1, 1, 2, 1, 0.25, 1, 1)
t <- c(2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4.6, -3)
covref <- -58.892272727272726
madref <- 2.2239
iqrref <- 3.0999999999999996
wmref <- 10.484745762711865
# A value equal to its reference, or within tol of it relatively (within
# floor absolutely, for a reference about zero).
bad <- function(value, ref, tol, floor = 0)
{
	ok <- value == ref | abs(value - ref) <= tol * abs(ref) + floor
	which(is.na(ok) | !ok)
}
bad(digamma(x), psi0, 1e-13, 1e-15)
bad(trigamma(x), psi1, 1e-13)
bad(lbeta(a, b), lbref, 1e-13, 1e-15)
bad(beta(a, b), bref, 1e-12)
bad(log1p(u), l1ref, 1e-15)
bad(expm1(u), e1ref, 1e-15)
bad(c(det(m1), det(m2), det(m3), det(m4), det(m5)), dref, 1e-9)
bad(c(cov(s, t), mad(s), IQR(s), weighted.mean(s, w)), c(covref, madref, iqrref, wmref), 1e-14)
# Integer literals, NA, infinities and the shape of the argument kept.
digamma(c(1, NA, Inf))
trigamma(c(NA, Inf))
digamma(matrix(1:4, 2))
digamma(numeric(0))
lbeta(c(0, 1, NA), c(2, Inf, 1))
beta(c(0, 2, NA), c(2, Inf, 1))
log1p(c(-1, Inf, NA, 0))
expm1(c(-Inf, Inf, NA, 0))
log1p(c(a = 1e-20))
# The summaries on integer literals and missing values.
weighted.mean(1:3, 3:1)
weighted.mean(c(1, NA, 3), c(1, 1, 2), na.rm = T)
weighted.mean(c(1, NA), c(1, 1))
weighted.mean(c(2, 4))
c(mad(c(1, NA)), mad(c(1, NA, 3), na.rm = T), mad(1:5, center = 0), mad(1:4, constant = 1))
c(IQR(1:8), IQR(c(1, NA, 5, 7), na.rm = T))
cov(cbind(a = 1:3, b = c(2, 4, 7)))
e <- try(weighted.mean(1:3, 1:2))
# Determinants: singular, empty, missing values, not square.
det(matrix(c(1, 2, 2, 4), 2))
det(matrix(0, 0, 0))
det(matrix(c(1, NA, 3, 4), 2))
det(7)
det(diag(1e200, 3))
# Huge pivots: the product overflows, or comes back into range.
c(det(diag(c(9, 1e308))), det(diag(c(-5e307, 4e307))), det(diag(c(9, 9e307, 1e-300))),
	det(diag(c(1e300, 1e300, 1e-300, 1e-300))))
e <- try(det(matrix(1:6, 2)))
e <- try(det(matrix("a", 1, 1)))
# The poles and negative beta arguments: NA, with a warning.  One task, so
# that the warnings come at the same place typed and in batch.
{
	print(digamma(c(0, -2, 2)))
	print(trigamma(-1))
	print(beta(-1, 2))
	print(log1p(c(-2, 0)))
}
