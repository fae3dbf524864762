# The expected survival of a cohort from a Cox fit: without follow-up
# limits it is the average of the cohort's predicted curves (survfit with
# newdata, a different route through the fit), for each ties method and
# per group; with limits only the subjects followed count.
cx <- data.frame(time = c(2, 3, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 10, 11, 12),
	status = c(1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1),
	x = c(0.5, 1.2, -0.3, 0.8, 0.1, 2, -1, 0.4, 0.9, -0.6, 1.5, 0.2, -0.2, 0.7, 1.1),
	z = c(1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1))
newco <- data.frame(x = c(0, 1, 0.5, -0.5, 1.5), z = c(1, 0, 1, 0, 1), grp = c("a", "a", "b", "b", "b"),
	fu = c(20, 6.5, 20, 4.5, 20))
for(m in c("efron", "breslow")) {
	fit <- coxph(Surv(time, status) ~ x + z, data = cx, method = m)
	e <- survexp(~ 1, data = newco, ratetable = fit)
	curves <- survfit(fit, newdata = newco)
	cat(m, max(abs(e$surv - apply(curves$surv, 1, mean))) < 1e-12, length(e$time), "\n")
	eg <- survexp(~ grp, data = newco, ratetable = fit)
	cat(m, max(abs(eg$surv[, "b"] - apply(curves$surv[, 3:5], 1, mean))) < 1e-12, "\n")
}
e1 <- survexp(~ 1, data = newco[1, ], ratetable = fit)
max(abs(e1$surv - survfit(fit, newdata = newco[1, ])$surv))
e
survexp(~ 1, data = newco, ratetable = fit, times = c(1, 5, 9.5, 20))$surv
# follow-up limits: after 4.5 and 6.5 the two subjects leave; the steps
# then come from the others alone
ec <- survexp(fu ~ 1, data = newco, ratetable = fit, conditional = T)
curves <- survfit(fit, newdata = newco)$surv
tt <- ec$time
ref <- cumprod(sapply(seq(along = tt), function(k, tt, S, fu) {
	on <- fu >= tt[k]
	prev <- if(k == 1) rep(1, ncol(S)) else S[k - 1, ]
	sum(S[k, on])/sum(prev[on])
}, tt, curves, newco$fu))
max(abs(ec$surv - ref))
r <- try(survexp(~ 1, data = newco, ratetable = fit, cohort = F))
r <- try(survexp(~ 1, data = newco, ratetable = coxph(Surv(time, status) ~ x + strata(z), data = cx)))
