# A Cox fit by event time: the score and information contributions add
# up to the fit's score (0 at the estimate) and information (the inverse
# of its variance); hazard increments of single and tied events; the
# risk sets; Wald tests through the generalized inverse.
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
x2 <- cos(1:42)
near <- function(a, b, tol) max(abs(a - b)) < tol
for(ties in c("breslow", "efron")) {
	f <- coxph(Surv(time, status) ~ treat + x2, method = ties)
	d <- coxph.detail(f, riskmat = T)
	print(c(near(apply(d$score, 2, sum), 0, 1e-8), near(apply(d$imat, 1:2, sum), solve(f$var), 1e-8),
		all(d$nrisk == apply(d$riskmat, 2, sum)), sum(d$nevent) == sum(status)))
}
d$time
d$nevent
# the Efron increment of two tied events: v/D + v/(D - e/2), here at time 1
sc <- exp(f$linear.predictors)
D <- sum(sc[time >= 1])
e <- sum(sc[time == 1 & status == 1])
abs(d$hazard[1] - (1/D + 1/(D - e/2))) < 1e-12
# a (start, stop] fit: the same sums
fa <- coxph(Surv(rep(0, 42), time, status) ~ treat + x2 + strata(rep(1:2, 21)))
da <- coxph.detail(fa)
c(near(apply(da$imat, 1:2, sum), solve(fa$var), 1e-8), is.null(da$riskmat))
da$strata[1:4]
# Wald: V of rank 1 ignores the redundant direction
w <- .coxph.wald(matrix(c(2, 0, 0, 0), 2), cbind(c(1, 5), c(3, 0)))
w$df
near(w$test, c(1/2, 9/2), 1e-14)
# tables sized for fewer event times than there are: nothing is written
# past them, and the count comes back as -1
o <- order(time, -status)
z <- .C("S_coxdetail", 42, 1, nt = 2, as.double(c(rep(0, 42), time[o], status[o])), as.double(treat[o]),
	c(integer(41), 1:1), as.double(rep(1, 42)), as.double(rep(1, 42)), means = double(2), u = double(2),
	imat = double(2), rmat = 1:1 + integer(84), dtot = double(2), double(5))
z$nt
