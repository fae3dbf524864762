# Variances, covariances and correlations, standardizing of columns and
# sample quantiles.  Sums of squares are taken about the mean, with the
# sum of the deviations as a correction, so that data far from zero keep
# their digits.

# An error of var raised in the frame of the call the user made: that of
# cor, cov or stdev when one of them computes through var, else var's own.
.var.stop <- function(msg)
{
	k <- sys.parent(2)
	f <- if(k > 0) sys.call(k)[[1]]
	if(!is.name(f) || !any(as.character(f) == c("cor", "cov", "stdev", "sd"))) k <- sys.parent()
	eval(call("stop", msg), local = k)
}

# The variance of a vector, the covariance matrix of the columns of a
# matrix, or the covariances of x's and y's columns.  na.method: "fail"
# (missing values are an error), "include" (entries touching a column with
# missing values are NA or NaN), "omit" (incomplete rows are dropped) or
# "available" (each pair of columns over the rows where both are present,
# divided by the count of those rows less one).
var <- function(x, y = NULL, na.method = "fail", unbiased = T)
{
	x <- .as.columns(x)
	if(!is.null(y)) {
		y <- .as.columns(y)
		if(dim(x)[1] != dim(y)[1]) .var.stop("x and y must have the same number of observations")
	}
	if(!is.character(na.method) || length(na.method) != 1) na.method <- ""
	method <- pmatch(na.method, c("fail", "include", "omit", "available"))
	if(is.na(method)) .var.stop("na.method must be one of \"fail\", \"include\", \"omit\" or \"available\"")
	if(method == 1) {
		# the routine's own check, made here so that the error names var
		missing <- sum(is.na(x)) + if(is.null(y)) 0 else sum(is.na(y))
		if(missing > 0) .var.stop(.missing.message(missing))
	}
	if(method == 3) {
		bad <- .incomplete.rows(x)
		if(!is.null(y)) bad <- bad | .incomplete.rows(y)
		if(any(bad)) {
			x <- x[!bad, , drop = F]
			if(!is.null(y)) y <- y[!bad, , drop = F]
		}
	}
	if(dim(x)[1] < 2) .var.stop("need at least 2 observations")
	s <- .cross.sums(x, y, c(1, 2, 1, 3)[method])
	d <- if(s$nacode == 3) s$pairs else dim(x)[1]
	if(unbiased) d <- d - 1
	value <- s$result / d
	dimnames(value) <- list(dimnames(x)[[2]], dimnames(if(is.null(y)) x else y)[[2]])
	if(length(value) == 1 && .is.plain(x) && (is.null(y) || .is.plain(y))) value <- value[1, 1]
	value
}

# The standard deviation: the square root of the variance.
stdev <- function(x, na.rm = F)
{
	if(na.rm) x <- x[!is.na(x)]
	sqrt(var(as.vector(x)))
}

sd <- stdev

# The covariance of vectors or of the columns of matrices: var's value.
cov <- function(x, y = NULL, na.method = "fail", unbiased = T)
var(x, y, na.method, unbiased)

# The median absolute deviation about center, scaled by constant so that
# it estimates the standard deviation of normal data.
mad <- function(x, center, constant = 1.4826, na.rm = F)
{
	if(is.factor(x)) stop("mad of a factor is not defined")
	x <- as.double(x)
	if(na.rm) x <- x[!is.na(x)]
	if(missing(center)) center <- median(x)
	constant * median(abs(x - center))
}

# The interquartile range: the distance between the quartiles.
IQR <- function(x, na.rm = F)
as.vector(diff(quantile(as.double(x), c(0.25, 0.75), na.rm = na.rm)))

# The correlation of two vectors, or the correlation matrix of the columns.
# The scales are the columns' own standard deviations (under "available"
# over all their present values).  trim > 0 gives the trimmed correlations
# (a fraction trim cut from each end), over complete rows only.
cor <- function(x, y = NULL, trim = 0, na.method = "fail")
{
	if(!is.numeric(trim) || length(trim) != 1 || is.na(trim) || trim < 0 || trim >= 0.5)
		stop("trim must be at least 0 and less than 0.5")
	if(trim > 0) return(.trimmed.cor(x, y, trim, na.method))
	v <- var(x, y, na.method)
	if(is.null(y)) {
		s <- sqrt(.variances(v))
		value <- v / outer(s, s)
	}
	else {
		if(pmatch(na.method, "omit", 0) == 1) {
			x <- .as.columns(x)
			y <- .as.columns(y)
			if(dim(x)[1] == dim(y)[1]) {
				keep <- !(.incomplete.rows(x) | .incomplete.rows(y))
				x <- x[keep, , drop = F]
				y <- y[keep, , drop = F]
			}
		}
		sx <- sqrt(.variances(var(x, NULL, na.method)))
		sy <- sqrt(.variances(var(y, NULL, na.method)))
		value <- v / outer(sx, sy)
	}
	if(length(dim(v)) == 2) dimnames(value) <- dimnames(v)
	else value <- as.vector(value)
	value
}

# The columns of x less their means (center T) or the given centres, then
# divided by their root mean squares (scale T) or the given scales.
scale <- function(x, center = T, scale = T)
{
	x <- .as.columns(x)
	n <- dim(x)[1]
	p <- dim(x)[2]
	if(is.logical(center)) {
		if(center) {
			center <- numeric(p)
			for(j in 1:p) center[j] <- mean(x[, j], na.rm = T)
		}
		else center <- NULL
	}
	else if(length(center) != p) stop("length of center must equal the number of columns")
	if(!is.null(center)) for(j in 1:p) x[, j] <- x[, j] - center[j]
	if(is.logical(scale)) {
		if(scale) {
			scale <- numeric(p)
			for(j in 1:p) {
				v <- x[!is.na(x[, j]), j]
				scale[j] <- sqrt(sum(v^2)/max(1, length(v) - 1))
			}
		}
		else scale <- NULL
	}
	else if(length(scale) != p) stop("length of scale must equal the number of columns")
	if(!is.null(scale)) for(j in 1:p) x[, j] <- x[, j]/scale[j]
	if(!is.null(center)) attr(x, "scaled:center") <- center
	if(!is.null(scale)) attr(x, "scaled:scale") <- scale
	x
}

# The sample quantiles of probs: between the order statistics at
# 1 + (n - 1) * p, linearly; named by the percentages.  Generic, so that
# estimated distributions answer with their own quantiles.
quantile <- function(x, ...) UseMethod("quantile")

quantile.default <- function(x, probs = seq(0, 1, 0.25), na.rm = F)
{
	if(is.factor(x)) stop("quantile of a factor is not defined")
	x <- as.vector(x)
	if(na.rm) x <- x[!is.na(x)]
	else if(any(is.na(x))) stop("missing values and NaN's not allowed if na.rm is F")
	if(any(is.na(probs)) || any(probs < 0 | probs > 1)) stop("probs outside [0,1]")
	n <- length(x)
	if(n == 0) value <- rep(NA, length(probs))
	else {
		x <- sort(as.double(x))
		h <- 1 + (n - 1) * probs
		lo <- floor(h)
		hi <- pmin(lo + 1, n)
		lo <- pmin(lo, n)
		value <- x[lo] + (h - lo) * (x[hi] - x[lo])
		value[h == lo] <- x[lo[h == lo]]
	}
	names(value) <- paste(100 * probs, "%", sep = "")
	value
}

# ---- helpers ------------------------------------------------------------------------

# x as a matrix of columns of double data (a vector is one column).
.as.columns <- function(x)
{
	if(is.factor(x)) stop("not defined for factors")
	if(is.data.frame(x)) x <- as.matrix(x)
	if(length(dim(x)) != 2) {
		x <- as.double(x)
		dim(x) <- c(length(x), 1)
	}
	else storage.mode(x) <- "double"
	x
}

# Not a matrix: a vector taken as one column.
.is.plain <- function(x) is.null(dimnames(x)) && dim(x)[2] == 1

.incomplete.rows <- function(x)
{
	bad <- rep(F, dim(x)[1])
	for(j in 1:dim(x)[2]) bad <- bad | is.na(x[, j])
	bad
}

# The error of na.method "fail", as the compiled sums word it.
.missing.message <- function(count)
paste("There are", count, "missing value(s) in x and/or y passed to cor or var with na.method=\"fail\".  See the help file for other options for handling missing values.")

# Trimmed correlations (dcormts1 or dcormts2); na.method "fail" or "omit".
.trimmed.cor <- function(x, y, trim, na.method)
{
	plain <- length(dim(x)) != 2 && (is.null(y) || length(dim(y)) != 2)
	x <- .as.columns(x)
	if(!is.null(y)) {
		y <- .as.columns(y)
		if(dim(x)[1] != dim(y)[1]) stop("x and y must have the same number of observations")
	}
	method <- pmatch(na.method, c("fail", "omit"))
	if(is.na(method)) stop("trimmed correlations take na.method \"fail\" or \"omit\"")
	bad <- .incomplete.rows(x)
	if(!is.null(y)) bad <- bad | .incomplete.rows(y)
	if(any(bad)) {
		if(method == 1) stop(.missing.message(sum(is.na(x)) + if(is.null(y)) 0 else sum(is.na(y))))
		x <- x[!bad, , drop = F]
		if(!is.null(y)) y <- y[!bad, , drop = F]
	}
	n <- dim(x)[1]
	p <- dim(x)[2]
	if(n < 2) stop("need at least 2 observations")
	if(is.null(y)) {
		r <- .Fortran("dcormts1", x, n, p, as.double(trim), r = double(p * p), double(2 * n))$r
		r <- matrix(r, p, p, dimnames = list(dimnames(x)[[2]], dimnames(x)[[2]]))
	}
	else {
		q <- dim(y)[2]
		r <- .Fortran("dcormts2", x, n, p, y, q, as.double(trim), r = double(p * q), double(2 * n))$r
		r <- matrix(r, p, q, dimnames = list(dimnames(x)[[2]], dimnames(y)[[2]]))
	}
	if(plain) r <- as.vector(r)
	r
}

# The centred cross-product sums of the columns of x (and y) under the
# missing-value code (S_Var1_NA or S_Var2_NA), with the code as it came
# back (0 when nothing was missing) and the counts of present pairs.
.cross.sums <- function(x, y, code)
{
	n <- dim(x)[1]
	p <- dim(x)[2]
	if(is.null(y)) {
		z <- .C("S_Var1_NA", n, p, x, nacode = as.integer(code), integer(p), pairs = integer(p * p),
			result = double(p * p), NAOK = T, specialsok = T)
		q <- p
	}
	else {
		q <- dim(y)[2]
		z <- .C("S_Var2_NA", n, p, x, q, y, nacode = as.integer(code), integer(p), integer(q),
			pairs = integer(p * q), result = double(p * q), NAOK = T, specialsok = T)
	}
	list(result = matrix(z$result, p, q), nacode = z$nacode, pairs = matrix(z$pairs, p, q))
}

# The variances on the diagonal of a variance matrix (a variance alone as it is).
.variances <- function(v)
if(length(dim(v)) == 2) diag(v) else v
