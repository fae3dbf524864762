# The SABL stages called on their own through .Fortran, against the rules
# they follow: the month-length adjustment divides by days/30.4375; an
# unknown number of candidate powers falls back to the seven-power table;
# a series with a zero cannot take the logarithm and keeps power 1; a
# quarterly series gets no calendar component even when asked for one; and
# a series of five years is too short for revisions.
options(warn = 1)
x <- as.single(100 + 10 * sin(2 * pi * (1:60)/12) + (1:60)/5)
z <- .Fortran("sablm", as.single(c(1, 1)), 2:2, 2000:2000, 3:3, 2000:2000, xm = single(2))
all(abs(z$xm - 30.4375/c(29, 31)) < 1e-6)
z <- .Fortran("sablp", x, 60:60, 12:12, 3:3, as.single(1), 0:0, powout = single(1), xt = single(60))
z$powout
x0 <- x
x0[5] <- 0
z <- .Fortran("sablp", x0, 60:60, 12:12, 2:2, as.single(1), 0:0, powout = single(1), xt = single(60))
c(z$powout, all(z$xt == x0))
z <- .Fortran("sabl", x[1:40], 1:1, 1990:1990, 4:4, 1999:1999, 40:40, 4:4, nrev = integer(1),
	as.single(1), 1:1, T, 11:11, 15:15, dorev = F, powout = single(1), crit = single(1),
	xm = single(40), xt = single(40), trend = single(40), calcomp = single(44), seasonal = single(44),
	irregular = single(40), adjusted = single(40), weights = single(40), revisions = single(20))
c(all(z$calcomp == 0), all(z$xm == x[1:40]), all(z$xt == x[1:40]))
r <- sabl(rts(x, start = 1990, frequency = 12), revisions = T)
is.null(r$revisions)
