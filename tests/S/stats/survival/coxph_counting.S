# Cox models for (start, stop] data against statsmodels PHReg with entry
# times (golden_counting.py): delayed entry, a covariate that changes at a
# split, ties, two strata and an offset; the Gehan 6-MP data split at a
# time with no event (the fit must not change); the scan-based and the
# order-vector routines on the same data; bad intervals.
ag.breslow.coef <- c(0.265709646049892, 0.338385531540876)
ag.breslow.se <- c(0.226216310559541, 0.42529748287575)
ag.breslow.loglik <- c(-75.3425929574577)
ag.breslow.loglik0 <- c(-76.3160662402769)
ag.efron.coef <- c(0.320050100884735, 0.423576796636657)
ag.efron.se <- c(0.232961572776784, 0.432652055131549)
ag.efron.loglik <- c(-72.7265884708204)
ag.efron.loglik0 <- c(-74.0776708213632)
ag.start <- c(2.5, 3.5, 2.5, 4.5, 1.5, 2.5, 4.5, 1.5, 0.5, 2.5, 2.5, 2.5, 4.5, 3.5, 3.5, 5.5, 2.5, 2.5, 1.5, 2.5, 4.5, 2.5, 3.5, 5.5, 0.5, 1.5, 3.5, 2.5, 2.5, 4.5, 0.5, 2.5, 2.5, 3.5, 5.5, 0.5, 1.5, 3.5, 2.5, 2.5, 1.5, 3.5, 1.5, 2.5, 4.5, 1.5, 1.5, 2.5, 0.5, 2.5, 3.5, 1.5, 3.5, 0.5)
ag.stop <- c(3, 5, 4.5, 7, 13, 4.5, 8, 3, 2.5, 3, 9, 4.5, 7, 8, 5.5, 6, 12, 3, 6, 4.5, 15, 7, 5.5, 28, 6, 3.5, 26, 7, 4.5, 9, 9, 3, 7, 5.5, 6, 27, 2, 21, 3, 15, 3.5, 10, 5, 4.5, 6, 3, 3, 4, 2.5, 3, 8, 3.5, 5, 2)
ag.event <- c(1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1)
ag.x1 <- c(-0.928469376289112, -1.75698287556575, -0.502943865935635, -0.502943865935635, 0.8681331617103, 0.679243737752129, 0.679243737752129, -0.791791732873934, 2.32535412716625, 2.32535412716625, 1.01340522867183, -0.512532351913239, -0.512532351913239, 0.146181467712533, 0.202277167177038, 0.202277167177038, -0.19958623531583, 1.55619096380803, 1.76253431655734, 0.0990038059886412, 0.0990038059886412, 0.564171236901256, 0.490227998792124, 0.490227998792124, -0.18273060322551, -1.02831612354698, -1.02831612354698, -1.1504534350336, 0.379101998136136, 0.379101998136136, 0.223797339181779, 0.0899508528437539, 0.17777090362923, 0.303520885460607, 0.303520885460607, -0.308102433021567, -1.63635613126049, -1.85056737591194, 1.04788396292439, 0.0456789385375878, -1.28563109282699, -1.28563109282699, -0.766049251903861, 0.407341696008175, 0.407341696008175, 1.42497411555025, 1.10028853927157, 0.377025566119312, 0.338118518593216, 0.338118518593216, -1.07460185128466, 0.189356120775742, 0.189356120775742, -0.566755710632183)
ag.x2 <- c(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0)
ag.strata <- c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)
ag.offset <- c(-0.33, 0.35, 0.04, 0.04, 0.07, -0.09, -0.09, -0.35, -0.21, -0.21, -0.07, -0.29, -0.29, 0.01, 0.14, 0.14, -0.18, -0.11, 0.18, -0.29, -0.29, 0.12, -0.32, -0.32, 0.21, -0.02, -0.02, -0.13, -0.04, -0.04, 0.36, -0.27, -0.25, 0.18, 0.18, 0.18, -0.05, 0.15, -0.01, 0.13, -0, -0, 0.04, 0.04, 0.04, -0.1, -0, 0.1, 0.03, 0.03, -0.25, 0.06, 0.06, 0.46)
for(ties in c("breslow", "efron")) {
	f <- coxph(Surv(ag.start, ag.stop, ag.event) ~ ag.x1 + ag.x2 + strata(ag.strata) + offset(ag.offset),
		method = ties)
	ref <- function(what) get(paste("ag.", ties, ".", what, sep = ""))
	print(c(max(abs(f$coef - ref("coef"))) < 1e-8, max(abs(sqrt(diag(f$var)) - ref("se"))) < 1e-6,
		max(abs(f$loglik - c(ref("loglik0"), ref("loglik")))) < 1e-10))
}
summary(f)

# The scan over sorted rows gives what the walk through the two orders
# gives, and the null likelihood is the fit's first one.
ord <- order(ag.strata, ag.stop, -ag.event)
sg <- ag.strata[ord]
n <- length(ord)
ends <- as.integer(c(sg[-1] != sg[-n], T))
z <- .C("S_agfit2", iter = 20, n, 2, ag.start[ord], ag.stop[ord], as.integer(ag.event[ord]),
	as.double(cbind(ag.x1, ag.x2)[ord, ]), ag.offset[ord], double(n) + 1, ends, means = double(2),
	coef = double(2), u = double(2), imat = double(4), loglik = double(2), flag = integer(1),
	double(2 * 4 + 3 * 2 + n), integer(n), 1e-9, 1e-10, sctest = as.double(1))
c(max(abs(z$coef - f$coef)) < 1e-10, max(abs(z$imat - f$var)) < 1e-10,
  max(abs(z$loglik - f$loglik)) < 1e-10, abs(z$sctest - f$score) < 1e-10, z$flag == 2)
z0 <- .C("S_agfit_null", n, 1, ag.start[ord], ag.stop[ord], as.integer(ag.event[ord]), ag.offset[ord],
	double(n) + 1, ends, loglik = double(1))
abs(z0$loglik - ag.efron.loglik0) < 1e-10

# Martingale residuals by the scan over sorted rows and by the walk through
# the two orders agree, with case weights and tied censored rows, for both
# ties methods; with unit weights and Breslow ties each stratum's add to 0;
# order vectors that do not index the data give NA, not numbers.
o <- .coxph.agorder(cbind(ag.start, ag.stop, ag.event), ag.strata)
sc <- exp(ag.offset + 0.3 * ag.x1)
wt <- rep(c(0.5, 1, 2), 18)
mart2 <- function(m, w, s1 = o$sort1)
	.C("S_agmart2", n, m, ag.start, ag.stop, as.integer(ag.event), length(o$sizes), o$sizes, s1, o$sort2,
		sc, w, resid = double(n), double(2 * n))$resid
for(m in 0:1) {
	z1 <- .C("S_agmart", n, m, ag.start[ord], ag.stop[ord], as.integer(ag.event[ord]), sc[ord], wt[ord],
		ends, resid = double(n))$resid
	print(max(abs(z1 - mart2(m, wt)[ord])) < 1e-12)
}
round(tapply(mart2(0, double(n) + 1), ag.strata, sum), 12)
bad <- o$sort1
bad[3] <- n
all(is.na(mart2(1, wt, bad)))

# Gehan: start 0 is the right-censored fit, and a split of every longer
# remission at 10.5, where nobody has an event, changes nothing.
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
long <- time > 10.5
start2 <- c(rep(0, 42), rep(10.5, sum(long)))
stop2 <- c(ifelse(long, 10.5, time), time[long])
status2 <- c(ifelse(long, 0, status), status[long])
treat2 <- c(treat, treat[long])
for(ties in c("breslow", "efron")) {
	right <- coxph(Surv(time, status) ~ treat, method = ties)
	zero <- coxph(Surv(rep(0, 42), time, status) ~ treat, method = ties)
	split <- coxph(Surv(start2, stop2, status2) ~ treat2, method = ties)
	print(as.vector(c(abs(zero$coef - right$coef) < 1e-12, abs(zero$score - right$score) < 1e-10,
		abs(split$coef - right$coef) < 1e-10, abs(split$var - right$var) < 1e-10,
		max(abs(split$loglik - right$loglik)) < 1e-10)))
}
split

# a start at the event time is not at risk then, a stop there is: the null
# risk sets are 3, 3, 2 with the late entry and 4, 3, 2 without
l0 <- coxph(Surv(c(0, 0, 2, 0), c(2, 3, 4, 5), c(1, 1, 1, 0)) ~ c(1, 0, 1, 0))$loglik[1]
l1 <- coxph(Surv(c(0, 0, 0, 0), c(2, 3, 4, 5), c(1, 1, 1, 0)) ~ c(1, 0, 1, 0))$loglik[1]
c(abs(l0 + log(18)) < 1e-12, abs(l1 + log(24)) < 1e-12)

# bad intervals and missing times
r <- try(coxph(Surv(c(0, 2, 1), c(1, 2, 3), c(1, 1, 0)) ~ c(1, 2, 3)))
coxph(Surv(c(NA, start2[-1]), stop2, status2) ~ treat2)$n
r <- try(coxph(Surv(c(NA, start2[-1]), stop2, status2) ~ treat2, na.action = na.fail))
r <- try(coxph(Surv(start2, stop2, 0 * status2) ~ treat2))
options(warn = 1)
coxph(Surv(start2, stop2, status2) ~ treat2 + rep(1, length(treat2)))$coef
