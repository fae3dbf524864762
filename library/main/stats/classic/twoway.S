# Additive fits of two-way tables: grand + row + column effects + residuals,
# by alternately sweeping trimmed means out of the rows and the columns
# (trim 0.5 is median polish, 0 the means).  Missing cells are skipped and
# stay missing among the residuals.

twoway <- function(x, trim = 0.5, iter = 6, eps)
{
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x) || mode(x) != "numeric") stop("x must be a numeric matrix")
	if(length(x) == 0) stop("x must not be empty")
	if(!is.numeric(trim) || length(trim) != 1 || is.na(trim) || trim < 0 || trim > 0.5)
		stop("trim must be one number between 0 and 0.5")
	if(!is.numeric(iter) || length(iter) != 1 || is.na(iter) || iter < 0) stop("iter must be one number, 0 or more")
	if(missing(eps)) eps <- 0
	else if(!is.numeric(eps) || length(eps) != 1 || is.na(eps) || eps < 0) stop("eps must be one number, 0 or more")
	if(all(is.na(x) | abs(x) == Inf)) stop("x has no finite values")
	nr <- nrow(x)
	nc <- ncol(x)
	z <- .Fortran("twoway8",
		z = as.double(x),
		as.integer(nr),
		as.integer(nc),
		row = double(nr),
		col = double(nc),
		grand = double(1),
		as.double(trim),
		as.double(eps),
		as.integer(iter),
		iter = integer(1),
		delta = double(1),
		double(nr + nc),
		NAOK = T)
	dn <- dimnames(x)
	row <- z$row
	col <- z$col
	if(!is.null(dn)) {
		names(row) <- dn[[1]]
		names(col) <- dn[[2]]
	}
	residual <- matrix(z$z, nr, nc)
	dimnames(residual) <- dn
	list(grand = z$grand, row = row, col = col, residual = residual)
}

# Median polish as users of exploratory data analysis know it: the
# twoway fit with medians, its effects under the names overall, row, col
# and residuals.
medpolish <- function(x, eps = 0.01, maxiter = 10, na.rm = F)
{
	if(!is.logical(na.rm) || length(na.rm) != 1 || is.na(na.rm)) stop("na.rm must be T or F")
	if(!na.rm && any(is.na(x))) stop("missing values in x: use na.rm = T to skip them")
	if(!is.numeric(maxiter) || length(maxiter) != 1 || is.na(maxiter) || maxiter < 1)
		stop("maxiter must be one number, 1 or more")
	f <- twoway(x, trim = 0.5, iter = maxiter, eps = eps)
	list(overall = f$grand, row = f$row, col = f$col, residuals = f$residual)
}
