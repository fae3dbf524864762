# The tracer sees every iteration with its point.
fit <- ms(~ (x - 3)^2 + 2 * (y + 1)^2, start = list(x = 0, y = 0), trace = T)
fit$message
# With a gradient the tracer is called after every function value.
fit <- ms(~ structure((x - 3)^2 + 2 * (y + 1)^2, gradient = cbind(2 * (x - 3), 4 * (y + 1))),
	start = list(x = 0, y = 0), trace = T, control = list(maxiter = 3))
fit$message
