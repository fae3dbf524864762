# A fit is marked converged for each of the minimiser's convergence messages
# (here relative function convergence, and both X and relative function
# convergence near a unit root); a fit stopped by its iteration limit is not.
set.seed(3)
x <- arima.sim(list(order = c(1, 0, 0), ar = 0.6), n = 200)
fit <- arima.mle(x, list(order = c(1, 0, 0)))
fit$conv.type
fit$converged
set.seed(2)
y <- arima.sim(list(order = c(0, 0, 1), ma = -0.98), n = 60)
edge <- arima.mle(y, list(order = c(0, 0, 1)))
edge$conv.type
edge$converged
short <- arima.mle(x, list(order = c(1, 0, 0)), max.iter = 1)
short$conv.type
short$converged
