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
# The zero finder's driver with the caller's work arrays finds 1 then 2
# for z^2 - 3z + 2.
w <- double(3)
z <- .Fortran("cpolyscr", as.double(c(1, -3, 2)), double(3), as.integer(2), zr = double(2), zi = double(2), fail = integer(1), w, w, w, w, w, w, w, w, w, w)
round(z$zr, 12); z$fail
