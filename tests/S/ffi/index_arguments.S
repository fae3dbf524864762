# Routines that index one argument by the values of another refuse values
# outside it before they read or write: each call below would have gone
# past an argument (most of them ended the session).  The ranges are in the
# routines' declared arguments; what a range cannot say, the routine checks.
x <- as.single(c(0, 1, 1, 0))
y <- as.single(c(0, 0, 1, 1))
.Fortran("idxchg", x, y, 1:1, 3:3, 2:2, 4:4)[[6]]
r <- try(.Fortran("idxchg", x, y, 1:1, 3:3, 2:2, 5:5))
r <- try(.Fortran("idxchg", x, y[1:3], 1:1, 3:3, 2:2, 4:4))
r <- try(.Fortran("idplin", x, y, x, 1:1, c(1:2, 9:9), 1:1, c(1:2, 1:1), 1:1, x[1], y[1], single(1)))
r <- try(.Fortran("idptip", x, y, x, 1:1, 1:3, 1:1, c(1:2, 1:1), single(20), 2:2, x[1], y[1], single(1), F))
r <- try(.Fortran("collap8", 1:1, double(3), double(1), 1:1, 1:1, 3:3, 1:1, 5:5, 1:1, T))
r <- try(.Fortran("loglin8", double(4), 2:2, c(2:2, 3:3), c(1:1, 0:0, integer(498)), double(6), 0.1, 10:10,
	double(1), integer(1)))
r <- try(.Fortran("loglin8", double(6), 2:2, c(2:2, 3:3), c(1:1, 0:0, 0:0), double(6), 0.1, 10:10, double(1),
	integer(1)))
r <- try(.Fortran("pivot", single(3), 2:2, 3:3, 1:4, 2:2, 1:1))
r <- try(.Fortran("vexalleapsstore", single(1), 1:1, 3:3, integer(4), single(4), 1:1, 2:2, 2:2))
r <- try(.Fortran("vexalfindqs", as.double(c(3, 1, 2)), 3:3, 0:0, double(1)))
r <- try(.Fortran("s_permmm", as.double(1:2), c(1:1, 5:5), 2:2, double(1)))
r <- try(.Fortran("ehg141", 4.5, 10:10, 3:3, 2:2, 1:1, 0:0, double(1), double(1), double(1)))
r <- try(.Fortran("vexalmcduni", as.double(1:5), 5:5, 3:3, double(4), double(1), double(4), double(4), 1.5, 4:4))
r <- try(.Fortran("sshexsmo", c(1:1, 0:0, 0:0, 0:0), c(1:1, 1:1, 0:0, 0:0), 2:2, 4:4, integer(4), 2:2, 1:3))
r <- try(.C("S_survdiff2", 3:3, 2:2, 1:1, double(1), as.double(1:3), c(1:1, 1:1, 0:0), c(1:1, 3:3, 2:2), integer(3),
	double(2), double(2), double(4), double(2), double(3)))
r <- try(.C("S_survdiff2", 3:3, 2:2, 1:1, double(1), as.double(1:3), c(1:1, 1:1, 0:0), c(1:1, 2:2, 2:2), c(1:1, 0:0, 0:0),
	double(2), double(2), double(4), double(2), double(3)))
r <- try(.C("S_ts_intersect", 2:2, c(3:3, 3:3), integer(6), as.double(1:4), double(1), double(1), double(1)))
r <- try(.C("S_cts_union", 2:2, c(2:2, 1:1), integer(3), 1:3))
