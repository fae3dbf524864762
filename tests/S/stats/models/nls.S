# nls() on Misra1a (NIST StRD, lower difficulty) against the certified
# values: estimates 2.3894212918E+02, 5.5015643181E-04; standard errors
# 2.7070075241E+00, 7.2668688436E-06; residual standard deviation
# 1.0187876330E-01 on 12 degrees of freedom; residual sum of squares
# 1.2455138894E-01.
misra <- list(y = c(10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76,
	55.05, 61.01, 66.40, 75.47, 81.78), x = c(77.6, 114.9, 141.1, 190.8, 239.9,
	289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0))
fit <- nls(y ~ b1 * (1 - exp(-b2 * x)), data = misra, start = list(b1 = 500, b2 = 1e-4),
	control = nls.control(tolerance = 1e-6))
signif(coef(fit), 6)
signif(fit$RSS, 8)
s <- summary(fit)
signif(s$parameters[, 2], 4)
signif(s$sigma, 6)
s$df
length(fitted(fit))
signif(sum(residuals(fit)^2), 8)
signif(fitted(fit)[1:3] + residuals(fit)[1:3], 6)
# The same with the model's own derivatives.
g <- nls(y ~ structure(b1 * (1 - exp(-b2 * x)), gradient = cbind(1 - exp(-b2 * x),
	b1 * x * exp(-b2 * x))), data = misra, start = list(b1 = 250, b2 = 5e-4))
signif(coef(g), 6)
# A one-sided formula: the model's values are the residuals.
h <- nls(~ y - b1 * (1 - exp(-b2 * x)), data = misra, start = list(b1 = 500, b2 = 1e-4),
	control = nls.control(tolerance = 1e-6))
signif(coef(h), 6)
# Tracing: the objective and the parameters after each step.
misra.short <- list(y = misra$y[1:4], x = misra$x[1:4])
z <- nls(y ~ b * x, data = misra.short, start = list(b = 1), trace = T)
signif(coef(z), 6)
