# The biweight line: a straight line fitted robustly by iteratively
# reweighted least squares with Tukey's biweight, the residual scale c
# times the median absolute residual.

biweight.line <- function(x, y, c = 6, maxit = 20, tol = 1e-4, start)
{
	if(mode(x) != "numeric" || mode(y) != "numeric") stop("x and y must be numeric")
	x <- as.vector(x)
	y <- as.vector(y)
	if(length(x) != length(y)) stop("x and y must have the same length")
	if(any(is.na(x)) || any(is.na(y)) || any(abs(x) == Inf) || any(abs(y) == Inf))
		stop("x and y must not hold missing or infinite values")
	if(length(x) < 2) stop("at least two points are needed to fit a line")
	if(!is.numeric(c) || length(c) != 1 || is.na(c) || c <= 0) stop("c must be one positive number")
	if(!is.numeric(maxit) || length(maxit) != 1 || is.na(maxit) || maxit < 0) stop("maxit must be one number, 0 or more")
	if(!is.numeric(tol) || length(tol) != 1 || is.na(tol) || tol < 0) stop("tol must be one number, 0 or more")
	# A start of (0, 0) asks the routine for the least-squares line.
	if(missing(start)) start <- c(0, 0)
	else if(!is.numeric(start) || length(start) != 2 || any(is.na(start))) stop("start must be an intercept and a slope")
	n <- length(x)
	z <- .Fortran("rbiwt",
		as.single(x),
		as.single(y),
		as.integer(n),
		a = single(1),
		b = single(1),
		s = single(1),
		w = single(n),
		as.single(start[1]),
		as.single(start[2]),
		as.single(c),
		as.integer(maxit),
		as.single(tol))
	coef <- c(Intercept = as.double(z$a), Slope = as.double(z$b))
	list(coefficients = coef, residuals = y - coef[1] - coef[2] * x, weights = as.double(z$w), scale = as.double(z$s))
}
