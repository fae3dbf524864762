# Curves of several groups in one call against a direct product-limit and
# Greenwood computation (golden_groups.py): survfit by a factor, by a
# strata() term and by two factors, and kaplanMeier by a factor; each
# group's curve, print and summary as for one group.
g.a.time <- c(2, 4, 6, 7, 11, 14)
g.a.risk <- c(9, 7, 6, 3, 2, 1)
g.a.event <- c(1, 1, 2, 0, 1, 1)
g.a.surv <- c(0.88888888888888884, 0.76190476190476186, 0.50793650793650791, 0.50793650793650791, 0.25396825396825395, 0)
g.a.sdh <- c(0.11785113019775792, 0.19416079083690582, 0.34789617133815376, 0.34789617133815376, 0.78805567444930313, Inf)
g.a.F <- c(0.11111111111111116, 0.23809523809523814, 0.49206349206349209, 0.74603174603174605, 1)
g.a.seF <- c(0.10475656017578482, 0.14793203111383299, 0.17670916639398285, 0.20014112366966427, NA)
g.b.time <- c(3, 5, 8, 9, 12, 15, 20)
g.b.risk <- c(10, 9, 6, 5, 4, 2, 1)
g.b.event <- c(1, 2, 1, 0, 2, 0, 1)
g.b.surv <- c(0.90000000000000002, 0.70000000000000007, 0.58333333333333337, 0.58333333333333337, 0.29166666666666669, 0.29166666666666669, 0)
g.b.sdh <- c(0.10540925533894598, 0.20701966780270625, 0.27602622373694169, 0.27602622373694169, 0.57113087483559866, 0.57113087483559866, Inf)
g.b.F <- c(0.099999999999999978, 0.29999999999999993, 0.41666666666666663, 0.70833333333333326, 1)
g.b.seF <- c(0.094868329805051374, 0.14491376746189438, 0.16101529717988267, 0.1665798384937163, NA)
g.c.time <- c(1, 3, 4, 9, 10, 16, 18, 21, 25)
g.c.risk <- c(12, 11, 9, 8, 7, 4, 3, 2, 1)
g.c.event <- c(1, 2, 0, 1, 2, 0, 1, 0, 1)
g.c.surv <- c(0.91666666666666663, 0.75, 0.75, 0.65625, 0.46875, 0.46875, 0.3125, 0.3125, 0)
g.c.sdh <- c(0.087038827977848926, 0.16666666666666669, 0.16666666666666669, 0.21362331482055191, 0.32058973436118909, 0.32058973436118909, 0.51908038341324791, 0.51908038341324791, Inf)
g.c.F <- c(0.08333333333333337, 0.25, 0.34375, 0.53125, 0.6875, 1)
g.c.seF <- c(0.079785592313028175, 0.125, 0.1401903003509872, 0.1502764379818074, 0.16221261981663998, NA)
gs.af.surv <- c(0.80000000000000004, 0.60000000000000009, 0.40000000000000002, 0.40000000000000002, 0)
gs.am.surv <- c(1, 0.66666666666666663, 0)
gs.bf.surv <- c(0.80000000000000004, 0.60000000000000009, 0.40000000000000002, 0.20000000000000001, 0.20000000000000001)
gs.bm.surv <- c(0.80000000000000004, 0.80000000000000004, 0.40000000000000002, 0)
gs.cf.surv <- c(0.83333333333333337, 0.83333333333333337, 0.625, 0.3125, 0)
gs.cm.surv <- c(0.83333333333333337, 0.66666666666666674, 0.5, 0.33333333333333331, 0.33333333333333331, 0.33333333333333331)
gd <- data.frame(time = c(3, 5, 5, 5, 8, 9, 12, 12, 15, 20, 2, 2, 4, 6, 6, 6, 7, 11, 14, 1, 3, 3, 4, 9, 10, 10, 10, 16, 18, 21, 25),
	status = c(1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1),
	arm = rep(c("b", "a", "c"), c(10, 9, 12)), sex = c(rep(c("f", "m"), 15), "f"))
close.to <- function(a, b, tol = 1e-12) length(a) == length(b) && all(ifelse(is.finite(b), abs(a - b) < tol, a == b))
ref <- function(tag, g, k) get(paste(tag, g, k, sep = "."))
check <- function(fit) {
	rows <- cumsum(fit$strata) - fit$strata
	sapply(c("a", "b", "c"), function(g, fit, rows) {
		k <- match(g, c("a", "b", "c"))
		r <- rows[k] + seq(length = fit$strata[k])
		c(close.to(fit$time[r], ref("g", g, "time")), close.to(fit$n.risk[r], ref("g", g, "risk")),
			close.to(fit$n.event[r], ref("g", g, "event")), close.to(fit$surv[r], ref("g", g, "surv")),
			close.to(fit$std.err[r], ref("g", g, "sdh")))
	}, fit, rows)
}
f1 <- survfit(Surv(time, status) ~ arm, data = gd)
names(f1$strata)
check(f1)
f2 <- survfit(Surv(time, status) ~ strata(arm), data = gd)
names(f2$strata)
check(f2)
f3 <- survfit(Surv(time, status) ~ arm + sex, data = gd)
names(f3$strata)
ends <- cumsum(f3$strata)
all(sapply(1:6, function(k, f, ends) close.to(f$surv[ends[k] - f$strata[k] + seq(length = f$strata[k])],
	get(paste("gs.", c("af", "am", "bf", "bm", "cf", "cm")[k], ".surv", sep = ""))), f3, ends))
f1
summary(f1, times = c(4, 12, 30))
# the line of a group is that of its rows alone
survfit(Surv(time, status) ~ 1, data = gd[gd$arm == "c", ])
# kaplanMeier by a factor: F and its standard error at each group's event times
k <- kaplanMeier(censor(time, status) ~ arm, data = gd)
k$strata
k$n
s <- summary(k, c(1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 18, 20, 25))
names(s)
sapply(c("a", "b", "c"), function(g, s) {
	tt <- ref("g", g, "time")[ref("g", g, "event") > 0]
	v <- s[[paste("arm=", g, sep = "")]]
	v <- v[match(tt, v$time), ]
	ok <- is.finite(ref("g", g, "seF"))
	c(F = close.to(v$prob, ref("g", g, "F")), se = close.to(v$std.err[ok], ref("g", g, "seF")[ok]))
}, s)
k
summary(k, c(0, 6, 30))
quantile(k)
quantile(k, 0.5)
# each group's estimate is that of its rows alone
kc <- kaplanMeier(censor(time, status) ~ 1, data = gd[gd$arm == "c", ])
identical(summary(kc, c(0, 6, 30)), summary(k, c(0, 6, 30))[[3]])
kaplanMeier(censor(time, status) ~ strata(arm), data = gd)$strata
# a group that cannot be estimated is named
r <- try(kaplanMeier(censor(time, status * (arm != "b")) ~ arm, data = gd))
