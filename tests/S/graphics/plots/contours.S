# Contours through .C and .Fortran on the recording device.  A cone
# sqrt(x^2 + y^2) on an 11 x 11 grid over [-1, 1] is cut at 0.45, 0.65 and
# 0.85 and saved, one file per level: each file holds one closed polyline
# ended by "NA NA", every point inside its circle by at most the chord's
# error h^2 / (8 (L - h)) with h = 0.2.  Then a flat cell at its level (the
# library's tracer draws the bottom and top sides, the cell routine
# nothing), a level on a corner value, a missing corner (method 0 loses its
# two edges), no levels at all, the saddle test, and the errors: levels
# not in single precision, an infinite value (refused by .C), a level
# without a file, a file that cannot be opened.
g <- as.single(seq(-1, 1, length = 11))
z <- as.single(outer(g, g, function(x, y) sqrt(x^2 + y^2)))
lev <- as.single(c(0.45, 0.65, 0.85))
files <- c(tempfile(), tempfile(), tempfile())
r <- .C("S_savecont_init", lev, files, 3)
r <- .C("S_contour", g, g, z, 11, 11, lev, 3, 0, 0, 0)
r <- .C("S_savecont_done")
check <- function(file, level) {
	v <- scan(file, what = "")
	xy <- matrix(v, nrow = 2)
	ends <- xy[1, ] == "NA"
	x <- as.numeric(xy[1, !ends])
	y <- as.numeric(xy[2, !ends])
	r <- sqrt(x^2 + y^2)
	tol <- 0.04 / (8 * (level - 0.2))
	c(polylines = sum(ends), last.is.end = ends[length(ends)], points = length(x),
		closed = x[1] == x[length(x)] && y[1] == y[length(y)],
		inside = all(r <= level + 1e-5), near = all(r >= level - tol - 1e-5))
}
check(files[1], 0.45)
check(files[2], 0.65)
check(files[3], 0.85)
unlink(files)
recorder(echo = T)
flat <- as.single(c(1, 1, 1, 1))
unit <- as.single(c(0, 1))
r <- .Fortran("cont2z", unit, 2, unit, 2, flat, 2, as.single(1), 1, as.single(0))
r <- .C("S_contour", unit, unit, flat, 2, 2, as.single(1), 1, 1, 0, 0)
r <- .C("S_contour", unit, unit, flat, 2, 2, as.single(1), 1, 1, 0, 1)
corner <- as.single(c(0, 1, 0, 2))
r <- .Fortran("cont2z", unit, 2, unit, 2, corner, 2, as.single(1), 1, as.single(0))
r <- .C("S_contour", unit, unit, corner, 2, 2, as.single(1), 1, 1, 0, 0)
r <- .C("S_contour", unit, unit, as.single(c(0, 2, 2, NA)), 2, 2, as.single(1), 1, 1, 0, 0, NAOK = T)
r <- .C("S_contour", unit, unit, corner, 2, 2, as.single(numeric(0)), 0, 1, 0, 0)
saddle <- function(a, b) {
	z <- rep(NA, 16)
	z[c(6, 11)] <- 0
	z[c(10, 7)] <- 2
	z[c(5, 15, 12, 2)] <- a
	z[c(9, 14, 8, 3)] <- b
	.Fortran("zzspzz", as.single(1), as.single(z), 2, 2, 4, 4, 4, F, NAOK = T)[[8]]
}
c(saddle(3, 0.5), saddle(0.5, 0), saddle(NA, NA))
r <- try(.C("S_contour", unit, unit, flat, 2, 2, c(1, 2), 2, 1, 0, 0))
r <- try(.C("S_contour", unit, unit, as.single(c(0, Inf, 0, 0)), 2, 2, as.single(1), 1, 1, 0, 0))
r <- .C("S_savecont_init", as.single(1), tempfile(), 1)
r <- try(.Fortran("savecont", as.single(2), as.single(0), as.single(0), 1))
r <- .C("S_savecont_done")
r <- .Fortran("savecont", as.single(2), as.single(0), as.single(0), 1)
r <- try(.C("S_savecont_init", as.single(1), "/no/such/folder/contour", 1))
r <- .C("S_savecont_done")
