# A fit whose optimum lies on the edge of the stationary region: the
# transformed coefficients saturate, and the fit says it left the region.
{
	f <- arima.mle((1:300)^2 + 0.5, list(order = c(2, 0, 0)))
	round(f$model$ar, 6)
}
