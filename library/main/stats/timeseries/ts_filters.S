# Filters and scans of regular series: linear filtering by convolution or
# recursion (filter), kernel regression and density (ksmooth), local peaks
# (peaks), complex demodulation (demod), the two-sided CUSUM (cusum) and the
# trading-day regressors of monthly series (trading.days).

# The series' values as a matrix of doubles, one column per series.
.ts.columns <- function(x)
{
	X <- as.matrix(unclass(x))
	storage.mode(X) <- "double"
	X
}

# The result on x's time base and shape.
.ts.like <- function(value, x)
{
	if(!is.matrix(x)) value <- as.vector(value)
	if(!is.null(tsp(x))) value <- rts(value, start = tsp(x)[1], frequency = tsp(x)[3])
	value
}

filter <- function(x, filter, method = c("convolution", "recursive"), sides = 2, circular = F, init)
{
	method <- match.arg(method)
	if(!is.numeric(filter) || length(filter) == 0 || any(is.na(filter)))
		stop("filter must be a vector of coefficients without missing values")
	if(!any(sides == c(1, 2)) || length(sides) != 1) stop("sides must be 1 or 2")
	X <- .ts.columns(x)
	n <- nrow(X)
	nf <- length(filter)
	filter <- as.double(filter)
	Y <- X
	if(method == "convolution") {
		if(nf > n) stop(paste("the filter has", nf, "coefficients, more than the", n, "values of the series"))
		y0 <- rep(NA, n)
		storage.mode(y0) <- "double"
		for(j in seq(length = ncol(X)))
			Y[, j] <- .Fortran("cvm8", X[, j], filter, n, nf, as.integer(if(sides == 1) 1 else 2),
				as.integer(if(circular) 1 else 0), y = y0, NAOK = T)$y
	}
	else {
		if(missing(init)) init <- matrix(0, nf, ncol(X))
		init <- as.matrix(init)
		storage.mode(init) <- "double"
		if(nrow(init) != nf || ncol(init) != ncol(X))
			stop(paste("init must have", nf, "rows (one per coefficient) and", ncol(X), "columns"))
		if(nf > n) stop(paste("the filter has", nf, "coefficients, more than the", n, "values of the series"))
		for(j in seq(length = ncol(X)))
			Y[, j] <- .Fortran("recfil8", X[, j], filter, init[, j], n, nf, y = double(n), NAOK = T)$y
	}
	.ts.like(Y, x)
}

.ks.kernels <- c("box", "triangle", "parzen", "normal")

# Kernel regression of y on x (the weighted mean), or the density of x when
# y is not given, at x.points (n.points evenly over the range of x).
ksmooth <- function(x, y, kernel = "box", bandwidth = 0.5, x.points, n.points)
{
	code <- pmatch(kernel, .ks.kernels)
	if(length(kernel) != 1 || is.na(code))
		stop(paste("kernel must be one of", paste(.ks.kernels, collapse = ", ")))
	if(!is.numeric(bandwidth) || length(bandwidth) != 1 || is.na(bandwidth) || bandwidth <= 0)
		stop("bandwidth must be one positive number")
	x <- as.double(x)
	if(length(x) == 0) stop("x has no values")
	if(any(is.na(x))) stop("missing values in x")
	if(missing(x.points)) {
		if(missing(n.points)) n.points <- max(100, length(x))
		x.points <- seq(min(x), max(x), length = n.points)
	}
	xp <- sort(as.double(x.points))
	if(length(xp) == 0 || any(is.na(xp))) stop("x.points must be values without missing ones")
	if(missing(y))
		return(list(x = xp, y = .Fortran("ksmoden8", x, length(x), xp, fp = double(length(xp)), length(xp),
			as.integer(code), as.double(bandwidth))$fp))
	y <- as.double(y)
	if(length(y) != length(x)) stop("x and y must have the same length")
	if(any(is.na(y))) stop("missing values in y")
	list(x = xp, y = .Fortran("ksmoreg8", x, y, length(x), xp, yp = double(length(xp)), length(xp),
		as.integer(code), as.double(bandwidth), NAOK = T)$yp)
}

# T where a value is the largest of the span values centred on it.  A
# missing value compares as neither larger nor smaller: it is a peak itself,
# and does not keep its neighbours from being one.
peaks <- function(x, span = 3, strict = T)
{
	if(!is.numeric(span) || length(span) != 1 || is.na(span) || span < 1) stop("span must be one positive count")
	X <- .ts.columns(x)
	z <- .Fortran("peaks", X, as.integer(span %/% 2), as.logical(strict), nrow(X), ncol(X),
		out = double(length(X)), NAOK = T)$out
	value <- z == 1
	if(is.matrix(x)) {
		dim(value) <- dim(X)
		dimnames(value) <- dimnames(x)
	}
	else value <- as.vector(value)
	if(!is.null(tsp(x))) value <- rts(value, start = tsp(x)[1], frequency = tsp(x)[3])
	value
}

# Amplitude and phase of x at freq (cycles per unit time), smoothed by a
# low-pass filter of filter.span points whose cut-off is cutoff (by default
# half of freq, so that the term at twice the frequency is filtered out).
demod <- function(x, freq, filter.span, cutoff = freq/2)
{
	X <- as.double(unclass(x))
	n <- length(X)
	if(any(is.na(X))) stop("missing values in x")
	f <- if(is.null(tsp(x))) 1 else tsp(x)[3]
	if(!is.numeric(freq) || length(freq) != 1 || is.na(freq)) stop("freq must be one frequency")
	if(missing(filter.span)) stop("filter.span, the length of the low-pass filter, must be given")
	span <- as.integer(filter.span)
	if(length(span) != 1 || is.na(span) || span < 1) stop("filter.span must be one positive count")
	if(span %% 2 == 0) span <- span + 1
	if(span > n) stop(paste("filter.span", span, "is longer than the series"))
	z <- .Fortran("demod18", x = X, n, as.double(2 * pi * freq/f), as.double(2 * pi * cutoff/f), span,
		w = double(span), re = double(n), im = double(n))
	amplitude <- z$re
	phase <- z$im
	if(!is.null(tsp(x))) {
		amplitude <- rts(amplitude, start = tsp(x)[1], frequency = f)
		phase <- rts(phase, start = tsp(x)[1], frequency = f)
	}
	list(amplitude = amplitude, phase = phase, weights = z$w)
}

# The two-sided tabular CUSUM of z with reference value k and decision
# limits h (upper) and hl (lower, negative).
cusum <- function(z, k = 0.5, h = 5, hl = -h, fir = F, head = h/2, reset = 0)
{
	z <- as.double(z)
	n <- length(z)
	if(n == 0) stop("z has no values")
	if(any(is.na(z))) stop("missing values in z")
	for(v in list(k, h, hl, head))
		if(!is.numeric(v) || length(v) != 1 || is.na(v)) stop("k, h, hl and head must each be one number")
	if(hl >= 0) stop("hl, the lower decision limit, must be negative")
	z <- .Fortran("cusum", z, n, as.double(k), as.double(h), as.double(hl), as.integer(fir), as.double(head),
		as.integer(reset), ihi = integer(n), ilo = integer(n), shi = double(n), slo = double(n))
	list(upper = z$shi, lower = -z$slo, signal.upper = z$ihi[z$ihi > 0], signal.lower = z$ilo[z$ilo > 0])
}

# For a monthly series: the length of each month and the excess of each
# weekday from Saturday to Thursday over the Fridays of the month.
trading.days <- function(x)
{
	p <- tsp(x)
	if(is.null(p) || p[3] != 12) stop("x must be a monthly series")
	n <- .ts.n(x)
	year <- floor(p[1] + 1e-6)
	month <- round((p[1] - year) * 12) + 1
	if(year < 0) stop("the series starts before year 0")
	z <- .Fortran("tddriver", as.integer(month), as.integer(year), as.integer(n), out = integer(7 * n))$out
	value <- t(matrix(z, 7, n))
	dimnames(value) <- list(NULL, c("days", "Sat", "Sun", "Mon", "Tue", "Wed", "Thu"))
	rts(value, start = p[1], frequency = 12)
}

# STL: seasonal, trend and remainder of a seasonal series by loess, with
# the standard defaults for the windows the call leaves out.
stl <- function(x, ss.window, ss.degree = 0, tt.window, tt.degree = 1, low.window, low.degree = 1, ss.jump,
	tt.jump, low.jump, robust = F, inner, outer)
{
	p <- tsp(x)
	if(is.null(p)) stop("x must be a regular time series")
	period <- as.integer(round(p[3]))
	if(period < 2) stop("x must be seasonal: its frequency is below 2")
	y <- as.double(unclass(x))
	n <- length(y)
	if(any(is.na(y))) stop("missing values in x")
	if(n < 2 * period) stop(paste("x has", n, "values, fewer than two periods of", period))
	if(missing(ss.window)) stop("ss.window, the span of the seasonal smoothing, must be given")
	next.odd <- function(v)
	{
		v <- as.integer(ceiling(v))
		if(v %% 2 == 0) v + 1 else v
	}
	for(v in list(ss.window, ss.degree, tt.degree, low.degree))
		if(!is.numeric(v) || length(v) != 1 || is.na(v)) stop("windows and degrees must each be one number")
	if(missing(tt.window)) tt.window <- next.odd(1.5 * period/(1 - 1.5/ss.window))
	if(missing(low.window)) low.window <- next.odd(period + 1)
	if(missing(ss.jump)) ss.jump <- ceiling(ss.window/10)
	if(missing(tt.jump)) tt.jump <- ceiling(tt.window/10)
	if(missing(low.jump)) low.jump <- ceiling(low.window/10)
	if(missing(inner)) inner <- if(robust) 1 else 2
	if(missing(outer)) outer <- if(robust) 15 else 0
	z <- .Fortran("stl", as.single(y), n, period, as.integer(ss.window), as.integer(tt.window),
		as.integer(low.window), as.integer(ss.degree), as.integer(tt.degree), as.integer(low.degree),
		as.integer(ss.jump), as.integer(tt.jump), as.integer(low.jump), as.integer(inner), as.integer(outer),
		weights = single(n), seasonal = single(n), trend = single(n), single((n + 2 * period) * 5))
	seasonal <- rts(as.double(z$seasonal), start = p[1], frequency = p[3])
	trend <- rts(as.double(z$trend), start = p[1], frequency = p[3])
	value <- list(seasonal = seasonal, trend = trend, remainder = rts(y - as.double(z$seasonal) - as.double(z$trend),
		start = p[1], frequency = p[3]), weights = rts(as.double(z$weights), start = p[1], frequency = p[3]),
		windows = c(s = as.integer(ss.window), t = as.integer(tt.window), l = as.integer(low.window)),
		degrees = c(s = as.integer(ss.degree), t = as.integer(tt.degree), l = as.integer(low.degree)),
		jumps = c(s = as.integer(ss.jump), t = as.integer(tt.jump), l = as.integer(low.jump)),
		inner = as.integer(inner), outer = as.integer(outer))
	class(value) <- "stl"
	value
}

print.stl <- function(x, ...)
{
	cat("STL decomposition: windows", x$windows, " degrees", x$degrees, " jumps", x$jumps, "\n")
	cat("inner passes", x$inner, " robustness iterations", x$outer, "\n")
	print(cbind(seasonal = as.vector(x$seasonal), trend = as.vector(x$trend), remainder = as.vector(x$remainder)))
	invisible(x)
}
