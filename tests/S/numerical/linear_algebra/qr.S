# Reference values: numpy/scipy, written by make_references.py.
x <- matrix(c(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2.0, 1.0, 4.0, 3.0, 6.0, 5.0, -3.0, 0.0, -5.0, -2.0, -7.0, -4.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0), 6, 4)
y <- c(1.0, 3.0, 2.0, 5.0, 4.0, 6.0)
coef.kept <- c(1.720930232558139, -0.8488372093023256, 0.7093023255813947)
fitted <- c(0.7325581395348825, 2.5930232558139523, 1.7674418604651145, 5.046511627906974, 4.220930232558136, 6.081395348837206)
a <- matrix(c(4.0, 3.0, 2.0, 2.0, 5.0, 1.0, 1.0, 1.0, 6.0), 3, 3)
b <- c(1.0, 2.0, 3.0)
solution <- c(-0.02597402597402601, 0.32467532467532473, 0.45454545454545453)
inverse <- matrix(c(0.3766233766233766, -0.20779220779220778, -0.09090909090909091, -0.14285714285714285, 0.2857142857142857, 0.0, -0.03896103896103896, -0.012987012987012986, 0.18181818181818182), 3, 3)
ls.coef <- c(0.8750000000000011, 1.541666666666666, -0.7916666666666661)
ls.resid <- c(0.1666666666666652, -0.16666666666666696, -0.3333333333333348, 0.33333333333333304, 0.1666666666666643, -0.16666666666666785)
# Checks.
near <- function(u, v, tol = 1e-12) max(abs(u - v)) <= tol * max(1, abs(v))
mm <- function(a, b) .Fortran("dmatmult", a, dim(a), b, dim(b), z = matrix(0, nrow(a), ncol(b)))$z
# The collinear middle column moves last: rank 3, pivot 1 2 4 3.
q <- qr(x)
q$rank
q$pivot
cf <- qr.coef(q, y)
is.na(cf)
near(cf[c(1, 2, 4)], coef.kept)
near(qr.fitted(q, y), fitted)
near(qr.fitted(q, y) + qr.resid(q, y), y)
near(qr.qy(q, qr.qty(q, y)), y)
# Q R rebuilds the kept columns in the pivot order; Q'Q = I.
Q <- qr.Q(q)
R <- qr.R(q)
dim(Q)
dim(R)
near(mm(Q, R)[, 1:3], x[, q$pivot[1:3]])
near(mm(t(Q), Q), diag(4))
# A square system.
near(qr.solve(a, b), solution)
near(solve(a, b), solution)
near(solve(a), inverse)
near(solve(qr(a), b), solution)
r <- try(solve(matrix(c(1, 2, 2, 4), 2)))
# Integer data, labels and a system of several columns.
ai <- a
storage.mode(ai) <- "integer"
near(solve(ai, as.integer(1:3)), solution)
la <- a
dimnames(la) <- list(c("p", "q", "r"), c("u", "v", "w"))
names(solve(la, b))
dimnames(solve(la))
dimnames(solve(la, cbind(s = b, t = 2 * b)))
near(solve(la, cbind(b, 2 * b)), cbind(solution, 2 * solution))
r <- try(solve(diag(3), 1:4))
fit <- lsfit(x[, 1:2], y)
names(fit$coef)
near(fit$coef, ls.coef)
near(fit$residuals, ls.resid)
# Labels follow the columns: the pivoted decomposition and the coefficients.
lx <- x
dimnames(lx) <- list(NULL, c("a", "b", "c", "d"))
lq <- qr(lx)
dimnames(lq$qr)[[2]]
names(qr.coef(lq, y))
# A system large enough for the decomposition in panels: labels, one and
# several right-hand sides and the inverse; then a repeated column.
big <- matrix(sin((1:1600)^2), 40, 40) + diag(5, 40)
dimnames(big) <- list(NULL, paste("c", 1:40, sep = ""))
sb <- solve(big, 1:40)
names(sb)[c(1, 40)]
near(mm(big, matrix(sb)), 1:40, 1e-12)
near(mm(big, solve(big)), diag(40), 1e-12)
near(solve(big, cbind(1:40, 2:41)), cbind(sb, solve(big, 2:41)), 1e-14)
big[, 30] <- big[, 7]
r <- try(solve(big, 1:40))
# Nearly singular is singular at tol, whatever the factors used: columns
# 1e-9 apart are collinear at 1e-7 and solved at 1e-12 (the solution is
# (1, 1), known to about cond * eps); columns of very different sizes are
# not collinear, and their inverse is exact.
ns <- matrix(c(1, 1, 1, 1 + 1e-9), 2)
r <- try(solve(ns, c(2, 2 + 1e-9)))
near(solve(ns, c(2, 2 + 1e-9), tol = 1e-12), c(1, 1), 1e-6)
solve(diag(c(2, 1e-10)))
qb <- qr(big)
qb$rank
qb$pivot[c(29, 30, 40)]
dimnames(qb$qr)[[2]][40]
# Missing values are refused by the call the user made.
a <- matrix(c(2, 1, 1, 3), 2)
am <- a
am[1, 2] <- NA
r <- try(solve(a, c(1, NA)))
r <- try(solve(am, c(1, 2)))
r <- try(solve(am))
r <- try(qr(am))
r <- try(qr.coef(qr(a), c(NA, 1)))
r <- try(qr.solve(a, c(NA, 1)))
r <- try(qr.solve(qr(a), 1:3))
r <- try(solve(a + 0i, 1:3))
# Infinite entries of a matrix are refused too: the routines would give
# numbers for them.
ainf <- a
ainf[2, 1] <- Inf
r <- try(solve(ainf))
r <- try(solve(ainf, c(1, 2)))
r <- try(solve(ainf + 0i))
r <- try(det(ainf))
# Every element is checked, in the body of a column and in its tail: det
# is NA for a missing value and refuses an infinite one.
m5 <- diag(4, 5) + 0.5
for(at in list(c(2, 3), c(5, 4)))
	for(bad in c("NA", "NaN", "Inf", "-Inf")) {
		m <- m5
		m[at[1], at[2]] <- switch(bad, "NA" = NA, "NaN" = 0/0, "Inf" = Inf, "-Inf" = -Inf)
		cat(bad, "at", at, "\n")
		r <- try(solve(m))
		r <- try(solve(m, 1:5))
		d <- try(det(m))
		if(is.numeric(d)) print(d)
	}
r <- try(chol(ainf))
r <- try(chol(am))
r <- try(poly(c(1, NA, 3, 4), 2))
r <- try(predict.poly(poly(1:4, 2), c(1, NA)))
r <- try(qr(ainf))
r <- try(qr.coef(qr(a), c(1, Inf)))
r <- try(lsfit(c(1, NA, 3), c(1, 2, 3)))
r <- try(lsfit(1:3, c(1, 2, -Inf)))
# The inverse from a decomposition the user made.
near(solve(qr(a)), matrix(c(3, -1, -1, 2), 2) / 5)
near(solve(qr(a), c(1, 2)), c(1, 3) / 5)
# Residuals and fitted values keep the labels of y's observations; all the
# results keep those of y's columns.
q <- qr(x)
yl <- y
names(yl) <- paste("o", 1:6, sep = "")
names(qr.fitted(q, yl))
near(qr.resid(q, yl), y - fitted)
ym <- cbind(first = y, second = 2 * y)
dimnames(ym)[[1]] <- names(yl)
dimnames(qr.fitted(q, ym))
near(qr.resid(q, ym), cbind(y - fitted, 2 * (y - fitted)))
dimnames(qr.qty(q, ym))
dimnames(qr.coef(qr(unclass(x)), ym))
# Tolerances, switches and degrees that are no single value are refused by
# the function called, naming the argument; so are infinite coefficients of
# a polynomial.
for(e in expression(qr(a, tol = NA), solve(a, tol = "small"), solve(a + 0i, tol = NA),
	qr.solve(a, c(1, 2), tol = c(1e-7, 1e-8)), lsfit(1:3, c(1, 3, 2), tolerance = NA),
	poly(1:5, degree = NA), poly(1:5, degree = 1.5), eigen(a, symmetric = NA),
	eigen(a, only.values = "yes"), fft(1:4, inverse = NA), mvfft(a, inverse = NA),
	polyroot(c(1, -Inf))))
	r <- try(eval(e))
