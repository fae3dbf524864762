# Quantile plots: the probability points of a sample, the normal
# quantile plot with its line through the quartiles, and the plot of one
# sample's quantiles against another's.

# The n probability points (i - a)/(n + 1 - 2a), a = 3/8 for n up to 10
# and 1/2 above; n may be a sample (any length but 1), whose length is
# taken.
ppoints <- function(n)
{
	if(length(n) != 1) n <- length(n)
	if(!is.numeric(n) || length(n) != 1 || is.na(n) || n < 0 || n != floor(n))
		stop("n must be one count or a sample")
	a <- if(n <= 10) 3/8 else 1/2
	if(n == 0) numeric(0) else (1:n - a)/(n + 1 - 2 * a)
}

# The sorted values of y (missing values dropped) against the normal
# quantiles at their probability points: list(x, y) with x the normal
# quantiles, each pair in the order of y; datax = T puts the data on x.
# plot = T draws them and gives the list invisibly.
qqnorm <- function(y, datax = F, plot = T, xlab, ylab, ...)
{
	if(missing(y)) stop("argument y is missing")
	name <- deparse(substitute(y))
	if(!is.numeric(y)) stop("y must be numeric")
	y <- as.double(y)
	y <- y[!is.na(y)]
	n <- length(y)
	if(n == 0) stop("y has no values that are not missing")
	q <- qnorm(ppoints(n))[order(order(y))]
	if(missing(xlab)) xlab <- if(datax) name else "Quantiles of Standard Normal"
	if(missing(ylab)) ylab <- if(datax) "Quantiles of Standard Normal" else name
	value <- if(datax) list(x = y, y = q) else list(x = q, y = y)
	if(!plot) return(value)
	plot(value$x, value$y, xlab = xlab, ylab = ylab, ...)
	invisible(value)
}

# The line through the first and third quartiles of y and of the
# standard normal, added to the current plot (datax = T: as qqnorm's).
qqline <- function(y, datax = F, ...)
{
	if(missing(y)) stop("argument y is missing")
	if(!is.numeric(y)) stop("y must be numeric")
	y <- as.double(y)
	y <- y[!is.na(y)]
	if(length(y) == 0) stop("y has no values that are not missing")
	yq <- quantile(y, c(0.25, 0.75))
	xq <- qnorm(c(0.25, 0.75))
	if(datax) {
		h <- xq
		xq <- yq
		yq <- h
	}
	slope <- diff(yq)/diff(xq)
	abline(yq[1] - slope * xq[1], slope, ...)
	invisible(c(intercept = as.vector(yq[1] - slope * xq[1]), slope = as.vector(slope)))
}

# The sorted x against the sorted y; when one is longer, its quantiles are
# interpolated at the shorter one's probability points.  list(x, y),
# drawn when plot = T and then invisible.
qqplot <- function(x, y, plot = T, xlab, ylab, ...)
{
	if(missing(x)) stop("argument x is missing")
	if(missing(y)) stop("argument y is missing")
	if(missing(xlab)) xlab <- deparse(substitute(x))
	if(missing(ylab)) ylab <- deparse(substitute(y))
	if(!is.numeric(x) || !is.numeric(y)) stop("x and y must be numeric")
	sx <- sort(as.double(x[!is.na(x)]))
	sy <- sort(as.double(y[!is.na(y)]))
	nx <- length(sx)
	ny <- length(sy)
	if(nx == 0 || ny == 0) stop("x and y must each have values that are not missing")
	if(nx < ny) sy <- approx(seq(0, 1, length = ny), sy, seq(0, 1, length = nx))$y
	else if(ny < nx) sx <- approx(seq(0, 1, length = nx), sx, seq(0, 1, length = ny))$y
	value <- list(x = sx, y = sy)
	if(!plot) return(value)
	plot(sx, sy, xlab = xlab, ylab = ylab, ...)
	invisible(value)
}
