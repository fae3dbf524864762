# Least-absolute-deviation regression: the coefficients that minimise the
# sum of the absolute residuals, by the Barrodale-Roberts simplex.

l1fit <- function(x, y, intercept = T, print = T)
{
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x)) x <- matrix(x, ncol = 1)
	if(mode(x) != "numeric") stop("x must be numeric")
	if(mode(y) != "numeric") stop("y must be numeric")
	if(!is.logical(intercept) || length(intercept) != 1 || is.na(intercept)) stop("intercept must be T or F")
	if(!is.logical(print) || length(print) != 1 || is.na(print)) stop("print must be T or F")
	y <- as.vector(y)
	n <- nrow(x)
	p <- ncol(x)
	if(length(y) != n) stop("x and y must have the same number of observations")
	if(any(is.na(x)) || any(is.na(y))) stop("missing values not allowed in x or y")
	if(any(abs(x) == Inf) || any(abs(y) == Inf)) stop("infinite values not allowed in x or y")
	np <- p + intercept
	if(np < 1) stop("there are no coefficients to fit")
	if(n < np) stop("fewer observations than coefficients")
	z <- .Fortran("l1fit",
		if(p > 0) as.single(x) else single(1),
		as.integer(n),
		as.integer(n),
		as.integer(p),
		as.single(y),
		coef = single(p + 1),
		resid = single(n),
		as.logical(intercept),
		sumabs = single(1),
		rank = integer(1),
		code = integer(1))
	if(z$code == 2) warning("l1fit: no pivot could be found; the calculation stopped early (rounding trouble?)")
	else if(print && z$code == 0) warning("l1fit: the solution may not be unique")
	coef <- as.double(z$coef[seq(1, np)])
	cn <- dimnames(x)[[2]]
	if(is.null(cn)) cn <- if(p > 0) paste("X", seq(1, p), sep = "") else character(0)
	names(coef) <- if(intercept) c("Intercept", cn) else cn
	resid <- as.double(z$resid)
	names(resid) <- names(y)
	list(coefficients = coef, residuals = resid)
}
