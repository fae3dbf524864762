# The variance-components likelihood routines through .Fortran: method
# coercion, rejected starting values, work arrays too short, the state of
# the starting point computed afresh, zero ratios, and the evaluation at
# the optimum.
y <- c(9.11, 8.614, 9.137, 9.622, 11.531, 9.98, 10.804, 10.462, 7.385, 8.865, 8.183, 10.346, 8.574, 8.869, 7.547, 9.255, 12.411, 11.602, 10.691, 11.037)
Z <- outer(rep(1:5, rep(4, 5)), 1:5, "==") + 0
ztz <- as.double(t(Z) %*% Z)
zty <- as.double(t(Z) %*% y)
yty <- sum(y^2)
xtx <- 20.5 - 0.5
xty <- sum(y)
xtz <- as.double(colSums(Z))
zonly <- function(method, par, yty, zty, ztz, tol = 1e-12, liv = 70, lv = 200)
	.Fortran("zonly", method = as.integer(method), 19, 5, 1, 2, 5, yty = yty, zty, ztz, par = as.double(par),
		gsave = double(2), double(2), double(2), hess = double(3), liv = as.integer(liv), integer(liv),
		lv = as.integer(lv), double(lv), double(5), double(25), double(25), evec = double(5), double(25), tol,
		1e-10, fval = double(1), rcond = double(1), gnorm = double(1), niter = integer(1), nfeval = integer(1),
		nfcall = integer(1), ngcall = integer(1), conv = integer(1), info = integer(1))
# Projected cross-products of the one-way layout: the mean taken out.
pr <- .Fortran("projzy", 1, 5, xtx = as.double(xtx), xty = xty, xtz = xtz, yty = yty, zty = zty, ztz = ztz,
	double(1), rcond = double(1), info = integer(1))
fits <- lapply(c(-3, 1, 5), function(m, pr, f) f(m, c(1, 1), pr$yty, pr$zty, pr$ztz), pr = pr, f = zonly)
# -3 runs function values only (method 0), 5 the Hessian method (2); all
# reach the same variances.
c(coerced = all(sapply(fits, function(f) f$method) == c(0, 1, 2)),
	same = all(abs(fits[[1]]$par - fits[[3]]$par) < 1e-5 * fits[[3]]$par),
	same1 = all(abs(fits[[2]]$par - fits[[3]]$par) < 1e-6 * fits[[3]]$par),
	conv = all(sapply(fits, function(f) f$info) == 0))
h <- fits[[3]]
# The restricted estimate of a balanced one-way layout is the analysis of
# variance one; the raw gradient is near 0 there.
c(anova = all(abs(h$par - c(1.4970247125, 0.65432865)) < 1e-7 * h$par), grad = all(abs(h$gsave) < 1e-6))
# getb at the optimum: the same criterion and a gradient norm near 0.
b <- .Fortran("getb", 19, 5, 1, 0, 5, pr$yty, zty = pr$zty, pr$ztz, gam = h$par[1], sig2 = h$par[2], double(5),
	double(5), double(25), fval = double(1), rcond = double(1), gnorm = double(1), info = integer(1))
c(fval = abs(b$fval - h$fval) < 1e-10, gnorm = b$gnorm < 1e-5, info = b$info == 0)
# A negative starting component variance: info -1, the entries before it
# square-rooted; a starting residual variance equal to tol is accepted,
# one below it is not.
r <- zonly(2, c(-1, 4), pr$yty, pr$zty, pr$ztz)
c(info = r$info, conv = r$conv, par = r$par)
r <- zonly(2, c(4, -1), pr$yty, pr$zty, pr$ztz)
c(info = r$info, par = r$par)
c(at.tol = zonly(2, c(1, 0.25), pr$yty, pr$zty, pr$ztz, tol = 0.25)$info, below = zonly(2, c(1, 0.25), pr$yty,
	pr$zty, pr$ztz, tol = 0.2500001)$info)
# A starting component variance of 0 is accepted; returned variances are
# squares and so never negative.
r <- zonly(1, c(0, 1), pr$yty, pr$zty, pr$ztz)
c(info = r$info, nonneg = all(r$par >= 0))
# Work arrays long enough for their fixed part but too short for the
# minimiser: it stops before any request and reports the lengths it needs.
r <- zonly(2, c(1, 1), pr$yty, pr$zty, pr$ztz, liv = 50, lv = 60)
c(conv = r$conv, asked.liv = r$liv > 50 || r$lv > 60, nfcall = r$nfcall)
# All ratios 0: W = R = I, u = 0, and the generalised cross-products are
# the plain ones.
f <- .Fortran("getsmw", 5, 1, 5, ztz, as.double(0), double(5), R = double(25), rcond = double(1), info = integer(1))
hy <- .Fortran("hyz", 1, 5, 1, 5, yty = yty, zty = zty, ztz = ztz, as.double(0), R = double(25), u = double(5),
	M = double(25), info = integer(1))
c(R = all(f$R == diag(5)), u = all(hy$u == 0), yty = hy$yty == yty, zty = all(hy$zty == zty), ztz = all(hy$ztz == ztz))
# The ML driver at a chosen start: the caller's R, N and u are not used,
# so garbage there changes nothing.
ml <- function(nm, u, R)
	.Fortran("mlxz", method = 2, 20, 1, 5, 1, 2, 5, as.double(xtx), xty, xtz, yty = yty, zty, ztz,
		par = c(1, 1, 9.5), gsave = double(3), double(3), double(3), double(6), liv = 70, integer(70),
		lv = 200, double(200), nm, u, double(25), double(5), double(25), double(5), R, double(1), double(1),
		double(1), 1e-12, 1e-10, fval = double(1), rcond = double(1), gnorm = double(1), niter = integer(1),
		nfeval = integer(1), nfcall = integer(1), ngcall = integer(1), conv = integer(1), info = integer(1))
a <- ml(double(5), double(5), double(25))
g <- ml(rep(1e6, 5), rep(-3.5, 5), as.double(diag(5) * 7))
c(same = all(a$par == g$par), fval = a$fval == g$fval, info = a$info == 0, var = all(abs(a$par[1:2] - c(1.1649033, 0.6543286)) < 1e-6))
# Layout faults are S errors.
r <- try(zonly(2, c(1, 1), pr$yty, pr$zty, pr$ztz, liv = 30))
r <- try(.Fortran("zonly", 2, 20, 5, 0, 1, 5, 1.5, zty, ztz, c(1.5, 1.5), double(2), double(2), double(2),
	double(3), 70, integer(70), 200, double(200), double(5), double(25), double(25), double(5), double(25),
	1e-12, 1e-10, 1.5, 1.5, 1.5, 1, 1, 1, 1, 1, 1))
r <- try(.Fortran("getsmw", 5, 2, c(5, 0), ztz, c(1.5, 1.5), double(5), double(25), double(1), integer(1)))
# At given variances: with flag set, coxz keeps the fixed-effect gradient
# passed (0 here), so the (beta, sigma^2) Hessian entry is 0; getalf of a
# singular matrix reports the failing minor.
s <- sqrt(1.2 / 0.6)
f <- .Fortran("getsmw", 5, 1, 5, ztz, s, double(5), R = double(25), double(1), info = integer(1))
up <- .Fortran("upxz", 1, 5, 1, 5, 0, 0, xtz, zty, s, f$R, nmat = double(5), u = double(5), info = integer(1))
co <- .Fortran("coxz", 1, 20, 1, 5, 1, 2, 5, as.double(xtx), xty, xtz, zty, ztz, up$nmat, up$u, double(25),
	double(5), double(25), double(1), 0, 0, 0, 1.5, s, 0, 0.6, 9.5, double(5), f$R, g = double(3),
	h = double(6), info = integer(1))
c(h.beta.v = co$h[5] == 0, h.beta.beta = abs(co$h[6] - (xtx - sum(up$nmat^2)) / 0.6) < 1e-12, info = co$info == 0)
.Fortran("getalf", 2, c(1.5, 1.5, 1.5, 1.5), c(1.5, 2.5), alpha = double(2), info = integer(1))$info
