# The partially linear method on problems with linear parameters (NIST
# StRD certified values): Misra1a with b1 linear, BoxBOD from its far
# start, and MGH17 with three linear coefficients, with and without the
# model's derivatives.
misra <- list(y = c(10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76,
	55.05, 61.01, 66.40, 75.47, 81.78), x = c(77.6, 114.9, 141.1, 190.8, 239.9,
	289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0))
m <- nls(y ~ 1 - exp(-b2 * x), data = misra, start = list(b2 = 1e-4), algorithm = "plinear",
	control = nls.control(tolerance = 1e-6))
signif(coef(m), 8)
signif(m$RSS, 8)
signif(summary(m)$parameters[, 2], 6)
signif(predict(m, list(x = c(100, 1000))), 6)
signif(predict(m)[1:2], 6)
boxbod <- list(y = c(109, 149, 149, 191, 213, 224), x = c(1, 2, 3, 5, 7, 10))
signif(coef(nls(y ~ 1 - exp(-b2 * x), data = boxbod, start = list(b2 = 1),
	algorithm = "plinear", control = nls.control(tolerance = 1e-6))), 7)
mgh17 <- list(y = c(8.44E-01, 9.08E-01, 9.32E-01, 9.36E-01, 9.25E-01, 9.08E-01, 8.81E-01,
	8.50E-01, 8.18E-01, 7.84E-01, 7.51E-01, 7.18E-01, 6.85E-01, 6.58E-01, 6.28E-01,
	6.03E-01, 5.80E-01, 5.58E-01, 5.38E-01, 5.22E-01, 5.06E-01, 4.90E-01, 4.78E-01,
	4.67E-01, 4.57E-01, 4.48E-01, 4.38E-01, 4.31E-01, 4.24E-01, 4.20E-01, 4.14E-01,
	4.11E-01, 4.06E-01), x = 10 * (0:32))
p <- nls(y ~ cbind(1, exp(-x * b4), exp(-x * b5)), data = mgh17,
	start = list(b4 = 0.01, b5 = 0.02), algorithm = "plinear",
	control = nls.control(tolerance = 1e-6))
signif(coef(p), 7)
signif(p$RSS, 8)
q <- nls(y ~ structure(cbind(1, exp(-x * b4), exp(-x * b5)),
	gradient = array(c(0 * x, -x * exp(-x * b4), 0 * x, 0 * x, 0 * x, -x * exp(-x * b5)),
	c(length(x), 3, 2))), data = mgh17, start = list(b4 = 0.01, b5 = 0.02),
	algorithm = "plinear", control = nls.control(tolerance = 1e-6))
signif(coef(q), 7)
# The other criteria through do_nls itself, with the method code.
do.nls <- function(model, data, start, method, columns = 0, extra = 0, tol = 1e-8, grad.pat = NULL,
	hess.pat = NULL)
{
	.frame <- sys.nframe()
	.pars <- .nl.bind(data, start, .frame)
	if(!is.null(grad.pat)) .grad.pat <- grad.pat
	if(!is.null(hess.pat)) .hess.pat <- hess.pat
	s <- .C("setup_nonlin", result = integer(5), list(model), as.integer(.frame))$result
	n <- if(columns > 0) s[3] %/% columns else s[3]
	z <- .C("do_nls", parameters = as.double(unlist(start)),
		dims = as.integer(c(s[1], s[2] > 0, n, columns)),
		control = as.double(c(method, 50, 1/1024, tol, 0)), extra = double(extra), list(NULL))
	list(parameters = z$parameters, status = z$control[5], extra = z$extra)
}
# Determinant of the cross-product of two residual columns sharing a rate
# (scipy: 10.1795 0.511575 9.99145, determinant 0.00188685); with one
# column it is the residual sum of squares (Misra1a).
two <- list(t = c(0.5, 1, 1.5, 2, 3, 4, 5), y1 = c(7.9, 6.1, 4.6, 3.8, 2.2, 1.3, 0.8),
	y2 = c(2.3, 3.9, 5.6, 6.1, 7.9, 8.6, 9.3))
d <- do.nls(~ cbind(y1 - a * exp(-b * t), y2 - c * (1 - exp(-b * t))), two,
	list(a = 8, b = 0.3, c = 8), 2, columns = 2, extra = 3 + 9)
signif(d$parameters, 6)
d$status
signif(d$extra[1], 6)
d1 <- do.nls(~ y - b1 * (1 - exp(-b2 * x)), misra, list(b1 = 500, b2 = 1e-4), 2,
	columns = 1, extra = 2 + 4)
signif(d1$parameters, 6)
signif(d1$extra[1], 8)
# Poisson regression (scipy: 0.958816 0.20036, sum -60.565416): by
# reweighted least squares (working response, weights, model matrix; the
# derivative components padded to the lengths the frame checks) and by
# Newton's method on the negative log-likelihood.
pois <- list(x = 1:8, y = c(2, 3, 6, 7, 8, 9, 10, 12))
irls <- do.nls(~ structure(b0 + b1 * x + (y - exp(b0 + b1 * x)) / exp(b0 + b1 * x),
	gradient = c(exp(b0 + b1 * x), 0 * x), hessian = c(1 + 0 * x, x, 0 * x, 0 * x)), pois, list(b0 = 0, b1 = 0), 3)
signif(irls$parameters, 6)
irls$status
# The same with the weights and the model matrix as they are: patterns mark
# every element as kept, and the count kept is not held to n p and n p p.
irls2 <- do.nls(~ structure(b0 + b1 * x + (y - exp(b0 + b1 * x)) / exp(b0 + b1 * x),
	gradient = exp(b0 + b1 * x), hessian = cbind(1, x)), pois, list(b0 = 0, b1 = 0), 3,
	grad.pat = rep(1:1, 8), hess.pat = rep(1:1, 16))
signif(irls2$parameters, 6)
newton <- do.nls(~ structure(exp(b0 + b1 * x) - y * (b0 + b1 * x),
	gradient = cbind(exp(b0 + b1 * x) - y, (exp(b0 + b1 * x) - y) * x),
	hessian = array(c(exp(b0 + b1 * x), x * exp(b0 + b1 * x), x * exp(b0 + b1 * x),
	x^2 * exp(b0 + b1 * x)), c(8, 2, 2))), pois, list(b0 = 1, b1 = 0), 5)
signif(newton$parameters, 6)
newton$status
# Newton on one value from a point of negative curvature: the shifted
# step, then the minimum at 1; a parameter starting at 0 keeps the
# increment itself in the criterion.
w <- do.nls(~ structure((u^2 - 1)^2, gradient = 4 * u * (u^2 - 1),
	hessian = 12 * u^2 - 4), NULL, list(u = 0.1), 5)
signif(w$parameters, 8)
signif(do.nls(~ structure((v - 2)^2, gradient = 2 * (v - 2), hessian = 2), NULL,
	list(v = 0), 5)$parameters, 8)
# Newton with one value for two parameters reaches the minimum of the
# quadratic, a = 8/15 and b = 28/15, in one step.
q2 <- do.nls(~ structure((a - 1)^2 + (b - 2)^2 + a * b / 2, gradient = cbind(2 * (a - 1) + b / 2,
	2 * (b - 2) + a / 2), hessian = array(c(2, 0.5, 0.5, 2), c(1, 2, 2))), NULL, list(a = 0, b = 0), 5)
c(signif(q2$parameters, 7), q2$status)
# Tracing the partially linear method: the parameters carry the linear
# coefficients after the nonlinear ones.
tiny <- list(x = c(1, 2, 3, 4), y = c(2.7, 7.4, 20.1, 54.6))
t1 <- nls(y ~ exp(k * x), data = tiny, start = list(k = 0.9), algorithm = "plinear",
	trace = function(inner.outer, iteration, step.factor, conv.criterion, objective,
	parameters, increment) { cat(iteration, length(parameters), length(increment), "\n"); NULL })
