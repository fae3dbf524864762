# Cox models without covariates: the log partial likelihood of the offset
# alone is the first likelihood of a fit with covariates (itself checked
# against statsmodels in coxph.S and coxph_counting.S), and the residuals
# are those of that fit at coefficients 0; the hazard increments of
# single events.
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
off <- sin(1:42)/2
g <- rep(1:2, 21)
near <- function(a, b, tol) max(abs(a - b)) < tol
for(ties in c("breslow", "efron")) {
	f0 <- coxph(Surv(time, status) ~ offset(off) + strata(g), method = ties)
	f1 <- coxph(Surv(time, status) ~ treat + offset(off) + strata(g), method = ties,
		control = coxph.control(iter.max = 0))
	a0 <- coxph(Surv(rep(0, 42), time, status) ~ offset(off) + strata(g), method = ties)
	print(c(abs(f0$loglik - f1$loglik[1]) < 1e-12, near(residuals(f0), residuals(f1), 1e-12),
		abs(a0$loglik - f1$loglik[1]) < 1e-12, near(residuals(a0), residuals(f1), 1e-12),
		near(residuals(f0, "deviance"), residuals(f1, "deviance"), 1e-12)))
}
f0
coxph(Surv(time, 0 * status) ~ 1)$loglik
# single events' increments: two tied events among three of score 1 give
# 1/3 and 1/2 (each divides by the sum from its own row on)
z <- .C("S_coxhaz2", 3, score = as.double(c(1, 1, 1)), c(1, 1, 0), c(0, 0, 1), hazard = double(3),
	cumhaz = double(3))
c(near(z$hazard, c(1/3, 1/2, 0), 1e-15), near(z$cumhaz, c(1/3, 5/6, 5/6), 1e-15), near(z$score, 3:1, 0.5))
