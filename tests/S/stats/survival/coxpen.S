# Penalised Cox fits: ridge, gamma and gaussian frailties with a fixed
# theta against direct maximisations in scipy (golden_coxpen.py): the
# ridge to 1e-6 in the coefficients and penalised log-likelihood; the
# frailties to 1e-4 in the coefficients and group effects and 1e-6 in the
# log-likelihood (their block's information is taken as diagonal, so the
# common shift of the group effects converges only linearly); a pspline by its
# degrees of freedom; a gamma frailty whose theta is chosen by the
# integrated likelihood; penalty expressions that return the wrong
# shapes, each an error after which the next fit works; the gamma
# frailty's integrated likelihood against the marginal likelihood; a sparse
# frailty against the same penalty on dense indicator columns, with tied
# times, strata and weights (the optimum is the same).
cp.x1 <- c(0.246, 0.20699999999999999, 0.73699999999999999, -0.22900000000000001, -0.86499999999999999, -0.32200000000000001, 0.042000000000000003, 0.17599999999999999, -0.19600000000000001, 0.81399999999999995, 1.5429999999999999, 0.999, -0.313, 0.073999999999999996, 0.35499999999999998, 0.249, -1.056, -1.446, 0.097000000000000003, 1.4650000000000001, 0.27800000000000002, 0.86699999999999999, 0.20399999999999999, 0.109, -0.98399999999999999, 1.304, -0.78700000000000003, 0.375, 0.17000000000000001, -1.2629999999999999, 0.46500000000000002, -0.80400000000000005, 1.252, 0.80800000000000005, -0.23799999999999999, -0.34000000000000002, -0.124, 0.73799999999999999, -0.055, 2.0630000000000002, -1.26, 0.28299999999999997, 2.133, -2.1779999999999999, -0.45800000000000002, 0.42999999999999999, -1.78, 1.1180000000000001, -1.913, 0.079000000000000001, -0.25700000000000001, -0.93100000000000005, 2.4769999999999999, -1.048, 2.0819999999999999, 0.79100000000000004, 1.823, 0.048000000000000001, -0.80000000000000004, -0.159)
cp.x2 <- c(1.6200000000000001, -1.7170000000000001, 0.45900000000000002, 1.02, 0.096000000000000002, -0.96799999999999997, 1.0069999999999999, 0.72699999999999998, 1.234, 1.1479999999999999, -1.0549999999999999, -0.318, -0.504, -0.66600000000000004, -0.215, -0.70999999999999996, 1.9239999999999999, 1.1279999999999999, -0.082000000000000003, -0.13900000000000001, 2.2360000000000002, -0.65600000000000003, 1.111, -1.2969999999999999, 0.070999999999999994, 1.587, 1.1919999999999999, -0.60899999999999999, -0.097000000000000003, 0.32200000000000001, -1.4790000000000001, -2.177, 0.375, -1.2390000000000001, -0.57199999999999995, 2.137, -1.762, -0.53600000000000003, -0.30299999999999999, 0.63200000000000001, -0.70099999999999996, 1.4630000000000001, -0.94899999999999995, 0.80300000000000005, 1.278, 0.52000000000000002, 0.61899999999999999, 1.482, -0.10199999999999999, 1.3080000000000001, 0.17100000000000001, 1.097, -0.51500000000000001, -0.72499999999999998, -0.36699999999999999, 0.84399999999999997, 1.522, -0.377, 1.278, -0.249)
cp.g <- c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10)
cp.tt <- c(1.3562000000000001, 1.19371, 0.049919999999999999, 2.2280300000000004, 0.55644000000000005, 0.47244999999999998, 1.99326, 0.14176999999999998, 1.6432800000000001, 0.71389000000000002, 0.079100000000000004, 0.46550999999999998, 0.18692, 2.4667300000000001, 1.95404, 1.1806500000000002, 0.8293600000000001, 2.1166699999999996, 0.13318000000000002, 0.0035899999999999999, 1.681, 2.3349100000000003, 3.0121199999999999, 0.25403000000000003, 5.4971399999999999, 0.16284999999999999, 1.4709599999999998, 0.0023699999999999997, 1.2535800000000001, 0.36259000000000002, 0.52769999999999995, 0.32580999999999999, 0.27651999999999999, 1.1476299999999999, 2.5622400000000001, 0.017049999999999999, 0.13136, 0.22317000000000001, 0.044979999999999999, 0.25098999999999999, 1.4160999999999999, 0.54141000000000006, 0.0029199999999999999, 2.0935300000000003, 0.14424000000000001, 1.3606500000000001, 2.04996, 0.12417, 2.1813799999999999, 0.83008999999999999, 1.4658, 0.27040999999999998, 0.25312000000000001, 1.1829299999999998, 0.95143999999999995, 0.094049999999999995, 0.12446, 0.62546999999999997, 0.21507999999999999, 0.66788999999999998)
cp.st <- c(1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1)
cp.ridge.coef <- c(0.32525741850928069, -0.054678461562339992)
cp.ridge.loglik <- c(-135.5341957048274)
cp.gamma.coef <- c(0.39024306401697623)
cp.gamma.frail <- c(0.12300141550804029, -0.15385484244563258, -0.40361047243370674, -0.39305878251305992, -0.67804609155497264, 0.40291313219402025, -0.24209905745418003, 0.14057734036941183, 0.33845682750681938, 0.28242458914177732)
cp.gamma.loglik <- c(-152.09140118567223)
cp.gaussian.coef <- c(0.37942047665413553)
cp.gaussian.frail <- c(0.1392278772519111, -0.082148094435402344, -0.25671500788912632, -0.27335961921754104, -0.47727703197227822, 0.38053813067606146, -0.15899147547716516, 0.13545033354673469, 0.33120789610533741, 0.26206699141145529)
cp.gaussian.loglik <- c(-132.76037009680024)
cp.gamma.ilik <- c(-183.18815111279537, -180.92157229427505)
cp <- data.frame(tt = cp.tt, st = cp.st, x1 = cp.x1, x2 = cp.x2, g = cp.g)
f <- coxph(Surv(tt, st) ~ ridge(x1, x2, theta = 1.5), data = cp, method = "breslow")
c(max(abs(f$coefficients - cp.ridge.coef)) < 1e-6, abs(f$loglik[2] - cp.ridge.loglik) < 1e-6)
f
for(dname in c("gamma", "gaussian")) {
	th <- if(dname == "gamma") 0.5 else 0.3
	f <- coxph(Surv(tt, st) ~ x1 + frailty(g, distribution = dname, theta = th), data = cp, method = "breslow",
		control = coxph.control(iter.max = 50))
	print(c(abs(f$coefficients - get(paste("cp", dname, "coef", sep = "."))) < 1e-4,
		max(abs(f$frail - get(paste("cp", dname, "frail", sep = ".")))) < 1e-4,
		abs(f$loglik[2] - get(paste("cp", dname, "loglik", sep = "."))) < 1e-6))
}
f
f <- coxph(Surv(tt, st) ~ x2 + pspline(x1, df = 3), data = cp)
round(f$df, 3)
# the integrated likelihood of the gamma frailty against the marginal one
il <- c(coxph(Surv(tt, st) ~ x1 + frailty(g, theta = 0.5), data = cp, method = "breslow",
	control = coxph.control(iter.max = 50))$ilik, coxph(Surv(tt, st) ~ x1 + frailty(g, theta = 0.1), data = cp,
	method = "breslow", control = coxph.control(iter.max = 50))$ilik)
max(abs(il - cp.gamma.ilik)) < 1e-6
f <- coxph(Surv(tt, st) ~ x1 + frailty(g), data = cp, control = coxph.control(iter.max = 50))
f
# tied times, two strata, weights: a gaussian frailty (sparse) against a
# ridge on the groups' indicator columns (dense), same optimum
set.seed(11)
n <- 80
x1 <- round(rnorm(n), 2)
g <- rep(1:8, 10)
tt <- round(rexp(n) * exp(-0.4 * x1 + (g - 4.5)/5), 1) + 0.1
st <- as.integer(runif(n) < 0.75)
s <- rep(1:2, 40)
w <- rep(c(1, 2), c(40, 40))
G <- outer(g, 1:8, "==") + 0
d <- data.frame(tt = tt, st = st, x1 = x1, g = g, s = s, w = w)
for(meth in c("efron", "breslow")) {
	ctl <- coxph.control(eps = 1e-14, iter.max = 500)
	f1 <- coxph(Surv(tt, st) ~ x1 + frailty(g, distribution = "gaussian", theta = 0.05) + strata(s), data = d,
		weights = w, method = meth, control = ctl)
	f2 <- coxph(Surv(tt, st) ~ x1 + ridge(G, theta = 20) + strata(s), data = d, weights = w, method = meth,
		control = ctl)
	print(c(abs(f1$coefficients - f2$coefficients[1]) < 1e-8, max(abs(f1$frail - f2$coefficients[-1])) < 1e-6,
		abs(f1$loglik[2] - f2$loglik[2]) < 1e-9))
}
# (start, stop] rows with tied stops, strata and weights: the frailty
# against the indicator columns again, and a ridge of no weight against
# the unpenalised counting-process fit
set.seed(5)
n <- 90
x1 <- round(rnorm(n), 2)
g <- rep(1:9, 10)
t0 <- round(runif(n) * 2, 1)
t1 <- t0 + round(rexp(n) * exp(-0.4 * x1), 1) + 0.1
st <- as.integer(runif(n) < 0.75)
s <- rep(1:2, 45)
w <- rep(c(1, 2), c(45, 45))
G <- outer(g, 1:9, "==") + 0
da <- data.frame(t0 = t0, t1 = t1, st = st, x1 = x1, g = g, s = s, w = w)
ctl <- coxph.control(eps = 1e-14, iter.max = 500)
for(meth in c("efron", "breslow")) {
	f1 <- coxph(Surv(t0, t1, st) ~ x1 + frailty(g, distribution = "gaussian", theta = 0.05) + strata(s), data = da,
		weights = w, method = meth, control = ctl)
	f2 <- coxph(Surv(t0, t1, st) ~ x1 + ridge(G, theta = 20) + strata(s), data = da, weights = w, method = meth,
		control = ctl)
	print(c(abs(f1$coefficients - f2$coefficients[1]) < 1e-8, max(abs(f1$frail - f2$coefficients[-1])) < 1e-6,
		abs(f1$loglik[2] - f2$loglik[2]) < 1e-9))
	# a ridge of zero weight is the unpenalised fit
	f3 <- coxph(Surv(t0, t1, st) ~ ridge(x1, theta = 1e-12) + strata(s), data = da, weights = w, method = meth)
	f4 <- coxph(Surv(t0, t1, st) ~ x1 + strata(s), data = da, weights = w, method = meth)
	print(c(abs(f3$coefficients - f4$coefficients) < 1e-6, abs(f3$loglik[2] - f4$loglik[2]) < 1e-8))
}
# the penalty functions of the user's with the wrong shapes, one that
# starts another penalised fit, and the later calls without the first
r <- try(.C("S_coxfit4_c", 1:1, 0:0, 0:0, double(1)))
.coxpen.dense <- function(coef, pens, p, full) coxph(Surv(tt, st) ~ ridge(x1, theta = 1), data = cp)
r <- try(coxph(Surv(tt, st) ~ ridge(x1, x2, theta = 1), data = cp))
r <- try(.coxpen.dense <- function(coef, pens, p, full) list(coef = coef[-1], first = coef, second = coef, penalty = 0, flag = F))
r <- try(coxph(Surv(tt, st) ~ ridge(x1, x2, theta = 1), data = cp))
.coxpen.dense <- function(coef, pens, p, full) list(coef = coef, first = coef, second = 1:7, penalty = 0, flag = F)
r <- try(coxph(Surv(tt, st) ~ ridge(x1, x2, theta = 1), data = cp))
.coxpen.dense <- function(coef, pens, p, full) coef
r <- try(coxph(Surv(tt, st) ~ ridge(x1, x2, theta = 1), data = cp))
rm(.coxpen.dense)
r <- try(coxph(Surv(tt, st) ~ ridge(x1, x2), data = cp))
round(coxph(Surv(tt, st) ~ ridge(x1, x2, theta = 1.5), data = cp, method = "breslow")$coefficients, 4)
# a frailty alone, and a gaussian frailty's variance found from its
# degrees of freedom
coxph(Surv(tt, st) ~ frailty(g, theta = 1), data = cp)
round(coxph(Surv(tt, st) ~ x1 + frailty(g, distribution = "gaussian", df = 2), data = cp)$df, 4)
# the expected events add up to the events (martingale residuals sum to
# 0), on both kinds of data; the summary of a penalised fit
f <- coxph(Surv(tt, st) ~ x1 + frailty(g, theta = 0.5), data = cp)
fa <- coxph(Surv(t0, t1, st) ~ x1 + frailty(g, theta = 0.5), data = da)
c(abs(sum(residuals(f))) < 1e-8, abs(sum(residuals(fa))) < 1e-8)
summary(f)
