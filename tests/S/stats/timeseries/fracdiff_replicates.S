# A statistical check of fits of ARFIMA(1, d, 0) and (0, d, 1) models on
# simulated series of 2000 values: over 50 seeded replicates the estimates
# average within two standard errors of the simulating values, and the
# reported standard errors lie within 20% of the estimates' spread.
set.seed(2000)
one <- function(ar, ma, d)
{
	z <- fracdiff.sim(2000, ar = ar, ma = ma, d = d)$series
	f <- fracdiff(z, nar = length(ar), nma = length(ma))
	c(f$d, f$ar, f$ma, f$stderror.dpq)
}
check <- function(r, truth)
{
	k <- length(truth)
	est <- r[1:k, , drop = F]
	se <- r[k + 1:k, , drop = F]
	spread <- apply(est, 1, function(v) sqrt(var(v)))
	c(within = all(abs(apply(est, 1, mean) - truth) < 2 * spread),
		se = all(abs(apply(se, 1, mean)/spread - 1) < 0.2))
}
check(sapply(1:50, function(i) one(0.5, NULL, 0.3)), c(0.3, 0.5))
check(sapply(1:50, function(i) one(NULL, 0.4, 0.3)), c(0.3, 0.4))
