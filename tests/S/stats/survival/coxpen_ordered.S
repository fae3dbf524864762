# The penalised Cox fits over rows in any order (order vectors and the
# cumulative stratum sizes) against the fits over sorted copies: shuffled
# rows with tied times, three strata, weights, a gamma frailty and a ridge,
# right-censored and (start, stop]; then faulty order vectors and stratum
# sizes, each an S error after which the next fit works.
.pf4 <- .coxph.penfit
.pf5 <- function(yy, X, offset, casewt, sgroup, control, method, .pens, .frail, init)
.pf4(yy, X, offset, casewt, sgroup, control, method, .pens, .frail, init, family = 5)
set.seed(23)
n <- 75
x1 <- round(rnorm(n), 2)
x2 <- round(rnorm(n), 2)
g <- sample(1:9, n, replace = T)
t0 <- round(runif(n) * 2, 1)
t1 <- t0 + round(rexp(n) * exp(-0.4 * x1 + (g - 5)/6), 1) + 0.1
st <- as.integer(runif(n) < 0.7)
s <- sample(1:3, n, replace = T)
w <- sample(c(1, 2, 3), n, replace = T)
d <- data.frame(t0 = t0, t1 = t1, st = st, x1 = x1, x2 = x2, g = g, s = s, w = w)
same <- function(f4, f5, tol)
c(coef = max(abs(f4$coefficients - f5$coefficients)) < tol, frail = max(abs(f4$frail - f5$frail)) < tol,
	loglik = max(abs(f4$loglik - f5$loglik)) < tol, var = max(abs(f4$var - f5$var)) < tol,
	resid = max(abs(residuals(f4) - residuals(f5))) < tol)
for(meth in c("efron", "breslow")) {
	ctl <- coxph.control(eps = 1e-12, iter.max = 200)
	.coxph.penfit <- .pf4
	r4 <- coxph(Surv(t1, st) ~ ridge(x2, theta = 2) + frailty(g, theta = 0.4) + strata(s), data = d, weights = w,
		method = meth, control = ctl)
	a4 <- coxph(Surv(t0, t1, st) ~ x1 + frailty(g, distribution = "gaussian", theta = 0.3) + strata(s), data = d,
		weights = w, method = meth, control = ctl)
	.coxph.penfit <- .pf5
	r5 <- coxph(Surv(t1, st) ~ ridge(x2, theta = 2) + frailty(g, theta = 0.4) + strata(s), data = d, weights = w,
		method = meth, control = ctl)
	a5 <- coxph(Surv(t0, t1, st) ~ x1 + frailty(g, distribution = "gaussian", theta = 0.3) + strata(s), data = d,
		weights = w, method = meth, control = ctl)
	print(same(r4, r5, 1e-10))
	print(same(a4, a5, 1e-10))
}
rm(.coxph.penfit)
# rows 4 3 1 5 2 by decreasing time: one stratum, padded sizes; the log
# partial likelihood at 0 is -1.5 log(7.5 * 6 * 4.5 * 1.5) and the expected
# events the Breslow hazard at each time
y <- c(3, 1, 4, 5, 2, 1, 1, 0, 1, 1)
z <- c(0.5, -1, 0.2, 1.5, 0)
cox5 <- function(strata, order, grp = integer(5), m = 0)
.C("S_coxfit5_a", 5, 1, as.double(y), z, double(5), rep(1.5, 5), as.integer(strata), as.integer(order),
	double(1), double(1), double(1), loglik = double(1), 0, 0, 0, as.integer(m), as.integer(grp))$loglik
cox5(c(5, 5, 5, 5, 5), c(3, 2, 0, 4, 1))
r <- try(cox5(c(5, 5, 5, 5, 4), c(3, 2, 0, 4, 1)))
r <- try(cox5(c(3, 2, 5, 5, 5), c(3, 2, 0, 4, 1)))
r <- try(cox5(c(0, 5, 5, 5, 5), c(3, 2, 0, 4, 1)))
r <- try(cox5(c(5, 5, 5, 5, 5), c(3, 2, 0, 3, 1)))
r <- try(cox5(c(5, 5, 5, 5, 5), c(3, 2, 0, 4, 5)))
r <- try(cox5(c(5, 5, 5), c(3, 2, 0, 4, 1)))
r <- try(cox5(c(5, 5, 5, 5, 5), c(3, 2, 0, 4, 1), c(1, 2, 3, 2, 4), 3))
r <- try(.C("S_coxfit5_b", 10, 5, 1, as.integer(c(2, 5, 5, 5, 5)), double(1), double(1), double(1), double(1),
	double(1), integer(1), 1e-9, 1e-9, 0, 0, double(1), double(1)))
r <- try(.C("S_agfit5_c", 5, 1, as.integer(rep(5, 5)), 0, double(5)))
# the sorted fit's state does not answer for the ordered one
cox5(c(5, 5, 5, 5, 5), c(3, 2, 0, 4, 1))
r <- try(.C("S_coxfit4_c", 5, 1, 0, double(5)))
r <- try(.C("S_coxfit5_c", 5, 1, as.integer(c(1, 5, 5, 5, 5)), 0, double(5)))
.C("S_coxfit5_c", 5, 1, as.integer(rep(5, 5)), 0, expect = double(5))$expect
# a start-time order that puts rows in other strata than the stop-time order
r <- try(.C("S_agfit5_a", 4, 1, as.double(c(0, 0, 0, 0, 1, 2, 3, 4, 1, 1, 1, 1)), c(1.5, 2, 3, 4), double(4),
	rep(1.5, 4), as.integer(c(2, 4, 4, 4)), as.integer(c(1, 0, 3, 2, 1, 2, 0, 3)), double(1), double(1), 0,
	double(1), 0, 0, 0, 0, integer(4)))
