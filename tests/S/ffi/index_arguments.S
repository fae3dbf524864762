# Routines that index one argument by the values of another refuse values
# outside it before they read or write: each call below would have gone
# past an argument (most of them ended the session).  The ranges are in the
# routines' declared arguments; what a range cannot say, the routine checks.
x <- as.single(c(0, 1, 1, 0))
y <- as.single(c(0, 0, 1, 1))
.Fortran("idxchg", x, y, 1:1, 3:3, 2:2, 4:4)[[6]]
r <- try(.Fortran("idxchg", x, y, 1:1, 3:3, 2:2, 5:5))
r <- try(.Fortran("idxchg", x, y[1:3], 1:1, 3:3, 2:2, 4:4))
