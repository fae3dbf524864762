# The ARIMA numerical routines through .Fortran, each against values worked
# by hand; the filter across a gap; simulation checked against its model;
# the mistakes (wrong lengths, a model without a stationary start, a
# series left empty by its conditioning); and every library routine found
# by name.
agrees <- function(a, b, tol) all(abs(as.vector(a) - as.vector(b)) < tol)
# trpc of 0.5 is log 3, and back; an AR(2) round trip; ier 1 at the boundary.
z <- .Fortran("trpc", 1, 0.5, out = double(1), ier = integer(1))
c(agrees(z$out, log(3), 1e-15), z$ier)
.Fortran("untrpc", 1, log(3), out = double(1), double(1))$out
u <- .Fortran("trpc", 2, c(0.5, 0.2), out = double(2), ier = integer(1))$out
agrees(.Fortran("untrpc", 2, u, out = double(2), double(2))$out, c(0.5, 0.2), 1e-15)
.Fortran("trpc", 1, 1.0, out = double(1), ier = integer(1))$ier
z <- try(.Fortran("trpc", 1, 1, out = double(1), ier = integer(1)))
.Fortran("trpc", 2, c(0.5, 0.6), out = double(2), ier = integer(1))$ier
# Weights of 1/(1 - 0.5 B): 0.5, 0.25, 0.125.
.Fortran("invpoly", 0.5, 1, psi = double(3), 3, 0)$psi
# icov: AR(1) 0.5 gives 4/3; MA(1) 0.4 gives [[1.16, -0.4], [-0.4, 0.16]];
# a unit root is reported through ier.
z <- .Fortran("icov", c = double(1), 1, 0.5, 1, 1.0, 1, double(1), double(1), double(2), ier = integer(1))
c(agrees(z$c, 4/3, 1e-15), z$ier)
z <- .Fortran("icov", c = double(4), 2, double(2), 0, c(1, -0.4), 2, double(4), double(4), double(4),
	ier = integer(1))
agrees(z$c, c(1.16, -0.4, -0.4, 0.16), 1e-15)
.Fortran("icov", c = double(1), 1, 1.0, 1, 1.0, 1, double(1), double(1), double(2), ier = integer(1))$ier
# Polar form of (0, -2), (-1, 0), (-1, 1), (-1, -1): moduli and angles.
z <- .Fortran("polarc", re = as.double(c(0, -1, -1, -1)), im = as.double(c(-2, 0, 1, -1)), 4, 1)
agrees(z$re, c(2, 1, sqrt(2), sqrt(2)), 1e-15)
z$im
# Wrong lengths are errors, not writes past the end.
z <- try(.Fortran("trpc", 3, c(0.5, 0.2), out = double(3), ier = integer(1)))
z <- try(.Fortran("invpoly", 0.5, 1, psi = double(2), 3, 0))
z <- try(.Fortran("icov", c = double(3), 2, double(2), 0, c(1, -0.4), 2, double(4), double(4), double(4),
	integer(1)))
z <- try(.Fortran("mulphi", 3, 2, double(6), 0, 0.5))
# AR(1) with phi 0.6 and values 7, 8 missing: one step ahead is phi x(6),
# two steps phi^2 x(6) with variance 1 + phi^2; an observed value is its
# own filtered value with variance 0.
x <- c(0.5, -1.2, 0.3, 1.1, 2, -0.7, NA, NA, 0.4, 1.3)
h <- arima.filt(x, list(order = c(1, 0, 0), ar = 0.6))
agrees(h$pred[7:9], c(0.6 * -0.7, 0.36 * -0.7, 0.216 * -0.7), 1e-15)
agrees(h$pred.var[7:9] / h$sigma2, c(1, 1.36, 1 + 0.36 + 0.1296), 1e-15)
h$filtered[c(6, 9, 10)] == x[c(6, 9, 10)]
h$filtered.var[c(6, 9, 10)]
h$pred[1]
c(h$n.used, h$n.cond)
# A missing first value: the filter starts after it, and says so.
h <- arima.filt(c(NA, x[-1]), list(order = c(1, 0, 0), ar = 0.6))
c(h$n.cond, h$n.used)
agrees(h$pred[3], 0.6 * -1.2, 1e-15)
f <- arima.mle(c(NA, x[-1]), list(order = c(1, 0, 0)))
c(f$n.cond, f$n.used)
z <- try(arima.mle(c(1, NA, NA, NA), list(order = c(1, 0, 0))))
# Method 1 (the filter) and method 0 (the band path) agree without an MA
# part on a complete series.
s <- .arima.series(x[1:6])
a <- .arima.args(.arima.components(list(order = c(2, 0, 0), ar = c(0.3, -0.2))))
l0 <- .arima.lik(s, NULL, a, a$coef, 0, 2)
l1 <- .arima.lik(s, NULL, a, a$coef, 1, 2)
agrees(c(l0$m2loglik, l0$sigma2), c(l1$m2loglik, l1$sigma2), 1e-14)
# Simulation: 10^5 values of AR(1) 0.5 have lag-1 autocorrelation 0.5 and
# variance 4/3 within sampling error (standard errors about 0.003 and 0.01).
set.seed(7)
y <- as.vector(arima.sim(list(order = c(1, 0, 0), ar = 0.5), 100000))
c(abs(sum(y[-1] * y[-100000])/sum(y^2) - 0.5) < 0.015, abs(var(y) - 4/3) < 0.05)
# ARIMA(0,1,0) from given innovations is their cumulative sum; a regression
# mean is added.
e <- c(0.3, -1, 2.5, 0.25, -0.5)
agrees(arima.sim(list(order = c(0, 1, 0)), innov = e, start.innov = double(0)), cumsum(e), 1e-15)
agrees(arima.sim(list(order = c(0, 1, 0)), innov = e, start.innov = double(0), xreg = cbind(1:5),
	reg.coef = 2), cumsum(e) + 2 * (1:5), 1e-14)
z <- try(arima.sim(list(order = c(1, 0, 0), ar = 1.2), 10))
# The library's routines are found by name, as .C, .Fortran and loaded
# compiled code look them up: none is missing.
routines <- c("arimalik", "arimaflt", "arimasim", "arima_c_miss_alloc", "arima_cond_miss", "arima_kal",
	"kalpr", "condinit_", "predst_", "predcov_", "kalup_", "arima_c_no_miss_alloc", "arima_cond_no_miss",
	"ma_like", "bldmacov", "band_choleski", "lin_filt", "ar_filt", "diff_filt", "ar_diff_filt",
	"cov_arma_state", "cross_cov_arma", "cov_arma", "arma_cov_mat", "arma_coef_mat", "muvphi_", "m2poly",
	"vec_vec", "quad_norm_sym", "ahess_", "ahik_", "ahiw_", "ahtyp1_", "ahtyp2_", "ahtyp3_", "lmder1_")
routines[!sapply(routines, function(s) is.loaded(symbol.C(s)))]
