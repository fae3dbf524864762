# censorReg as users call it: the Weibull and log-normal fits without
# truncation agree with survreg; print, summary, predict (quantiles that the
# fitted distribution takes back to their probabilities), the likelihood at
# given parameters (at the estimates it is the maximum), anova of nested
# fits; the censor response; the standard families; and the inputs refused
# with their reasons, each followed by a fit that works.
cu <- data.frame(t = c(5, 3, 8, 2, 9, 4, 12, 7, 6, 1.5, 10, 2.5), s = c(1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0),
	x = c(1.5, 2, 3, 1, 0, 2, 3.5, 1, 2.5, 0.5, 4, 1))
for(dist in c("weibull", "lognormal")) {
	f <- censorReg(censor(t, s) ~ x, data = cu, distribution = dist)
	g <- survreg(Surv(t, s) ~ x, data = cu, dist = dist)
	print(c(coef = max(abs(f$coefficients - g$coefficients)) < 1e-5, scale = abs(f$scale - g$scale) < 1e-5,
		loglik = abs(f$loglik - g$loglik[2]) < 1e-6))
	# the estimates are the maximum itself: the score there vanishes
	print(max(abs(f$fsder)) < 1e-9)
}
f <- censorReg(censor(t, s) ~ x, data = cu)
f
summary(f)
q <- predict(f, p = c(0.1, 0.5, 0.9))
pr <- predict(f, type = "probability", q = 4)
round(q[1:3, ], 4)
# (to rounding: the exact residue depends on the last bits of the fit)
max(abs(1 - exp(-exp((log(q) - predict(f, type = "lp"))/f$scale)) - rep(c(0.1, 0.5, 0.9), rep(12, 3)))) < 1e-14
max(abs(pr - (1 - exp(-exp((log(4) - predict(f, type = "lp"))/f$scale))))) < 1e-14
predict(f, newdata = data.frame(x = c(0, 2)), p = 0.5)
ll <- censorRegLoglik(f, cbind(c(f$coefficients, f$scale), c(f$coefficients, f$scale * 1.1), c(2, 0, 0.5)))
c(abs(ll[1] - f$loglik) < 1e-5, ll[2] < ll[1], ll[3] < ll[1])
f0 <- censorReg(censor(t, s) ~ 1, data = cu)
a <- anova(f0, f)
a$df
round(a[2, 4], 6)
fe <- censorReg(censor(t, s) ~ x, data = cu, distribution = "exponential")
c(fe$scale, fe$df)
censor(c(1, 2, 3), c(1, 0, 1))
censor(c(1, NA, 2, 3), c(4, 5, NA, 3), type = "interval")
standardQuantile(c(0, 0.5, 1), "normal")
round(standardCdf(c(-1, 0, 1), "extreme"), 12)
standardLogDensity(c(-30, 0, 30), "logistic")
round(standardLogSurvival(c(-1, 0, 1), "logistic"), 12)
r <- try(censorReg(censor(t - 2, s) ~ x, data = cu))
r <- try(censorReg(censor(t, s) ~ x, data = cu, weights = x - 1))
r <- try(censorReg(censor(t, rep(0, 12)) ~ x, data = cu))
r <- try(censorReg(censor(t, s) ~ x, data = cu, truncation = censor(t + 1, type = "left")))
r <- try(censorReg(censor(t, s) ~ x, data = cu, distribution = "gamma"))
r <- try(censor(c(3, 2), c(1, 4), type = "interval"))
r <- try(censorReg(censor(t, s) ~ x + I(2 * x), data = cu))
r <- try(censorReg(censor(t, s) ~ x, data = cu, fixed = list(z = 1)))
round(censorReg(censor(t, s) ~ x, data = cu, fixed = list(scale = 0.5))$coefficients, 5)
# an interval truncation reaching down to 0 (the threshold) bounds from above only: a right truncation
tu <- data.frame(t = cu$t, b = cu$t * 1.5 + 1, z = rep(0, 12))
a1 <- censorReg(censor(t) ~ 1, data = tu, truncation = censor(z, b, type = "interval"))
a2 <- censorReg(censor(t) ~ 1, data = tu, truncation = censor(b, type = "right"))
c(abs(a1$loglik - a2$loglik) < 1e-9, max(abs(a1$coefficients - a2$coefficients)) < 1e-6)
# weights that are proportions (a total below 1) fit as frequencies do
fp <- censorReg(censor(t, s) ~ x, data = cu, weights = rep(0.05, 12))
c(max(abs(fp$coefficients - f$coefficients)) < 1e-6, abs(fp$scale - f$scale) < 1e-6)
# print level 1 runs the minimiser's iteration hook, which leaves the
# fit as it is at level 0
{
	fl <- function(kp) {
		a <- .censorReg.args(cbind(1, cu$x), cbind(cu$t), ifelse(cu$s == 1, 1, 2), rep(1, 12), NULL, 2,
			c(F, F, F), T, list(maxiter = as.integer(100), rel.tolerance = 1e-4), work = T)
		a$ivec[10] <- as.integer(kp)
		z <- .Fortran("mlesss", ivec = a$ivec, rvec = a$rvec, a$n, a$nparm, a$x, y = a$y, cewtgm = a$cewtgm,
			ty = a$ty, a$tcodes, a$lfix, e = a$e, dscrat = a$dscrat, a$iscrat, theta = as.single(c(1, 0, 1)),
			fsder = single(3), vcv = single(9), r = single(9), res = single(12), fvdev = single(48))
		c(z$theta, z$rvec[3], z$ivec[11], z$vcv)
	}
	all(fl(0) == fl(1))
}
# warnings last: a fit cut short by its iteration limit says so
{
	fw <- censorReg(censor(t, s) ~ x, data = cu, control = censorReg.control(maxiter = 1))
	fw$loglik < f$loglik + 1e-9
}
