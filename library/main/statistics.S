# Variances, covariances and correlations, standardizing of columns and
# sample quantiles.  Sums of squares are taken about the mean, with the
# sum of the deviations as a correction, so that data far from zero keep
# their digits.

# The variance of a vector, the covariance matrix of the columns of a
# matrix, or the covariances of x's and y's columns.  Observations with
# missing values are an error unless na.method is "omit", which drops them.
var <- function(x, y = NULL, na.method = "fail", unbiased = T)
{
	x <- .as.columns(x)
	if(!is.null(y)) {
		y <- .as.columns(y)
		if(dim(x)[1] != dim(y)[1]) stop("x and y must have the same number of observations")
	}
	method <- pmatch(na.method, c("fail", "omit"))
	if(is.na(method)) stop("na.method must be \"fail\" or \"omit\"")
	bad <- .incomplete.rows(x)
	if(!is.null(y)) bad <- bad | .incomplete.rows(y)
	if(any(bad)) {
		if(method == 1) stop("missing values in data")
		x <- x[!bad, , drop = F]
		if(!is.null(y)) y <- y[!bad, , drop = F]
	}
	n <- dim(x)[1]
	if(n < 2) stop("need at least 2 observations")
	dx <- .centred(x)
	dy <- if(is.null(y)) dx else .centred(y)
	px <- dim(dx)[2]
	py <- dim(dy)[2]
	value <- numeric(px * py)
	dim(value) <- c(px, py)
	for(i in 1:px) for(j in 1:py) {
		a <- dx[, i]
		b <- dy[, j]
		value[i, j] <- (sum(a * b) - sum(a) * sum(b)/n)/(if(unbiased) n - 1 else n)
	}
	dimnames(value) <- list(dimnames(x)[[2]], dimnames(if(is.null(y)) x else y)[[2]])
	if(px * py == 1 && .is.plain(x) && (is.null(y) || .is.plain(y))) value <- value[1, 1]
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
cor <- function(x, y = NULL, na.method = "fail")
{
	v <- var(x, y, na.method)
	if(is.null(y)) {
		s <- sqrt(.variances(var(x, NULL, na.method)))
		value <- v / outer(s, s)
	}
	else {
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
# 1 + (n - 1) * p, linearly; named by the percentages.
quantile <- function(x, probs = seq(0, 1, 0.25), na.rm = F)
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

# The columns less their means; the mean itself is refined by the mean of
# the first deviations, which a plain sum of large values rounds.
.centred <- function(x)
{
	for(j in 1:dim(x)[2]) {
		m <- mean(x[, j])
		d <- x[, j] - m
		x[, j] <- d - mean(d)
	}
	x
}

# The variances on the diagonal of a variance matrix (a variance alone as it is).
.variances <- function(v)
if(length(dim(v)) == 2) diag(v) else v
