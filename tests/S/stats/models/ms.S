# ms() on a quadratic: values only, with a gradient, with a hessian.
fit <- ms(~ (x - 3)^2 + (y + 1)^2, start = list(x = 0, y = 0))
round(coef(fit), 6)
fit$flags
fit$message
g <- ms(~ structure((x - 3)^2 + (y + 1)^2, gradient = cbind(2 * (x - 3), 2 * (y + 1))),
	start = list(x = 0, y = 0))
round(coef(g), 8)
g$message
h <- ms(~ structure((x - 3)^2 + (y + 1)^2, gradient = cbind(2 * (x - 3), 2 * (y + 1)),
	hessian = array(c(2, 0, 0, 2), c(1, 2, 2))), start = list(x = 0, y = 0))
round(coef(h), 8)
h$message
# A sum over data: the least-squares line through four points.
d <- list(u = c(1, 2, 3, 4), w = c(2.1, 3.9, 6.2, 7.8))
line <- ms(~ (w - a - b * u)^2, data = d, start = list(a = 0, b = 1))
line$value <- round(line$value, 8)
line$parameters <- round(line$parameters, 6)
line
length(line$pieces)
# Limits reached.
z <- ms(~ (x - 3)^2 + (y + 1)^2, start = list(x = 0, y = 0), control = list(maxiter = 0))
z$flags
z$message
# Starting values that are missing, not numbers or not named are refused
# by ms itself, before the model is evaluated; a named vector will do.
r <- try(ms(~ (w - a - b * u)^2, data = d, start = list(a = NA, b = 1)))
r <- try(ms(~ (w - a - b * u)^2, data = d, start = list(a = 0, b = "1")))
r <- try(ms(~ (w - a - b * u)^2, data = d, start = list(0, 1)))
round(coef(ms(~ (w - a - b * u)^2, data = d, start = c(a = 0, b = 1))), 6)
