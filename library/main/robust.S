# Robust and multivariate statistics over the compiled routines of the
# robust folder: weighted covariance, Mahalanobis distances and the
# M-estimate of location.

# The weighted covariance matrix of the columns of x: the weights are
# scaled to sum to 1 and the divisor is 1 - sum(wt^2), which makes equal
# weights give var(x).  center is T (the weighted means), F (none) or the
# centre itself.
cov.wt <- function(x, wt = rep(1/nrow(x), nrow(x)), cor = F, center = T)
{
	x <- .as.columns(x)
	n <- dim(x)[1]
	p <- dim(x)[2]
	if(n < 1) stop("x has no observations")
	if(any(is.na(x))) stop("missing values in x are not allowed")
	wt <- as.double(wt)
	if(length(wt) != n) stop("length of wt must equal the number of rows in x")
	if(any(is.na(wt)) || any(wt < 0) || sum(wt) <= 0) stop("weights must be non-negative and not all zero")
	wt <- wt/sum(wt)
	if(is.logical(center)) {
		center <- if(center) colSums(wt * x) else NULL
	}
	else if(length(center) != p) stop("length of center must equal the number of columns in x")
	z <- x
	if(!is.null(center)) z <- x - rep(as.double(center), rep(n, p))
	z <- sqrt(wt) * z
	v <- .C("S_cov_inner_prod", z, n, p, result = double(p * p))$result / (1 - sum(wt^2))
	v <- matrix(v, p, p, dimnames = list(dimnames(x)[[2]], dimnames(x)[[2]]))
	value <- list(cov = v)
	if(!is.null(center)) {
		center <- as.double(center)
		names(center) <- dimnames(x)[[2]]
		value$center <- center
	}
	value$n.obs <- n
	if(!missing(wt)) value$wt <- wt
	if(cor) {
		s <- 1/sqrt(diag(v))
		value$cor <- v * outer(s, s)
	}
	value
}

# Squared Mahalanobis distances of the rows of x (a vector is one row)
# from center under cov, or under its inverse when inverted is T.  Rows
# with missing values get NA.
mahalanobis <- function(x, center, cov, inverted = F)
{
	cov <- as.matrix(cov)
	p <- dim(cov)[1]
	if(dim(cov)[2] != p) stop("cov must be a square matrix")
	if(length(dim(x)) != 2) {
		if(length(x) != p) stop("length of x must equal the dimension of cov")
		x <- matrix(as.double(x), 1, p)
	}
	else storage.mode(x) <- "double"
	if(dim(x)[2] != p) stop("number of columns of x must equal the dimension of cov")
	if(length(center) != p) stop("length of center must equal the dimension of cov")
	if(any(is.na(center)) || any(is.na(cov))) stop("missing values in center or cov are not allowed")
	ainv <- if(inverted) cov else solve(cov)
	storage.mode(ainv) <- "double"
	n <- dim(x)[1]
	skip <- .incomplete.rows(x)
	d <- rep(NA, n)
	if(n > 0) {
		d <- .Fortran("mahala", x, as.double(center), ainv, n, p, skip, double(p), d = as.double(d),
			NAOK = T, specialsok = T)$d
		d[skip] <- NA
	}
	if(length(dimnames(x)[[1]]) == n) names(d) <- dimnames(x)[[1]]
	d
}

# The M-estimate of location of x: the root t of sum(weights * psi((x - t)/scale)),
# sought from location by the compiled bracketing and zero finder.  psi.fun
# is "bisquare" (tuning constant 5) or "huber" (1.45).  The value carries the
# counts of evaluations and of zero-finder steps; a search stopped by maxit
# is warned about.
location.m <- function(x, location, scale, weights, na.rm = F, psi.fun = "bisquare", parameters,
	maxit = 50, tol = 1e-10)
{
	x <- as.double(x)
	if(missing(weights)) weights <- as.double(rep(1, length(x)))
	else {
		weights <- as.double(weights)
		if(length(weights) != length(x)) stop("length of weights must equal the length of x")
		if(any(is.na(weights)) || any(weights < 0)) stop("weights must be non-negative")
	}
	if(any(is.na(x))) {
		if(!na.rm) return(NA)
		keep <- !is.na(x)
		x <- x[keep]
		weights <- weights[keep]
	}
	if(length(x) == 0) stop("no observations in x")
	psi <- pmatch(psi.fun, c("huber", "bisquare"))
	if(is.na(psi)) stop("psi.fun must be \"huber\" or \"bisquare\"")
	if(missing(parameters)) parameters <- c(1.45, 5)[psi]
	if(length(parameters) != 1 || is.na(parameters) || parameters <= 0)
		stop("parameters must be one positive tuning constant")
	if(missing(location)) location <- median(x)
	if(missing(scale)) scale <- mad(x, location)
	if(length(scale) != 1 || is.na(scale) || scale <= 0 || scale == Inf)
		stop("scale must be positive and finite")
	eps <- .Machine$double.eps
	z <- .C("S_location_m", length(x), (x - location)/scale, weights, as.integer(psi), as.double(parameters),
		0.0, as.double(tol), as.integer(maxit), t = double(1), fval = double(1), dt = double(1),
		iter = integer(2), eps)
	if(z$fval > 0 && z$dt > max(tol, (abs(z$t) + 1) * eps))
		warning(paste("location.m: no convergence in", maxit, "iterations"))
	value <- location + scale * z$t
	attr(value, "convergence") <- c(evaluations = z$iter[1], iterations = z$iter[2])
	value
}
