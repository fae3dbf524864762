# The iteration traces of the stratified and penalised parametric fits
# (trace level > 0): written to the error stream in the order the fit runs,
# nothing at level 0, the factor's rows and the score without the penalty
# from level 2 on.  Weibull, one intercept, six rows (two censored); two
# iterations, so the traces stay short and the flags are 1000 and above.
y <- c(log(c(2.5, 1.2, 3.1, 0.7, 4.2, 1.9)), 1, 1, 0, 1, 1, 0)
one <- rep(1.5, 6)/1.5
sr4 <- function(trace, maxiter = 2)
unlist(.C("S_survreg4", iter = as.integer(maxiter), 6, 1, y, 2, one, one, double(6), beta = double(2), 1,
	rep(1, 6), double(10), double(4), double(4), loglik = double(1), flag = integer(1), 1e-9, 1e-10, 1,
	as.integer(trace), 0, 0, 0, rep(1, 6), double(2))[c("iter", "beta", "loglik", "flag")])
sr2 <- function(trace, maxiter = 2)
unlist(.C("S_survreg2", iter = as.integer(maxiter), 6, 1, y, 2, one, one, double(6), beta = double(3), 1,
	rep(1, 6), double(10), double(4), loglik = double(1), flag = integer(1), 1e-9, 1e-10, 1,
	as.integer(trace))[c("iter", "beta", "loglik", "flag")])[-4]
round(sr4(0), 5)
round(sr4(1), 5)
round(sr4(3, 1), 5)
round(sr2(0), 5)
round(sr2(1), 5)
round(sr2(3, 1), 5)
