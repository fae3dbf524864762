# Zeros of polynomials, coefficients in increasing powers.
polyroot(c(6, -5, 1))
round(Re(polyroot(c(-1, 0, 0, 1))), 12)
round(Im(polyroot(c(-1, 0, 0, 1))), 12)
polyroot(c(0, 1, 1))
polyroot(c(-4, 2, 0, 0))
z <- polyroot(c(1, rep(0, 59), 1))
length(z)
max(abs(Mod(z) - 1)) < 1e-3
polyroot(5)
