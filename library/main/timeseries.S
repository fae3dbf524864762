# Regular time series: rts objects and their time base (start, end,
# frequency, times, windows, the intersection and union of several series)
# over the compiled time-base routines, and their printing.

# The tolerance within which two times are the same: options(ts.eps).
.ts.eps <- function()
{
	e <- options("ts.eps")[[1]]
	if(is.null(e)) 1e-05 else as.double(e)
}

# The tsp of x: its own, or that of a plain vector (start 1, frequency 1).
.ts.tsp <- function(x)
{
	p <- tsp(x)
	if(!is.null(p)) return(as.double(p))
	n <- if(length(dim(x)) == 2) dim(x)[1] else length(x)
	c(1, n, 1)
}

# The number of times of a series (rows of a matrix series).
.ts.n <- function(x)
if(length(dim(x)) == 2) dim(x)[1] else length(x)

# A time given as c(major, minor) (year and period) as one number.
.ts.time <- function(t, frequency, what)
{
	if(!is.numeric(t) || length(t) < 1 || length(t) > 2 || any(is.na(t)))
		stop(paste(what, "must be one time or c(major, minor)"))
	t <- as.double(t)
	if(length(t) == 2) t[1] + (t[2] - 1)/frequency else t
}

rts <- function(x, start, end, frequency, deltat)
{
	if(is.rts(x) && missing(start) && missing(end) && missing(frequency) && missing(deltat))
		return(x)
	if(!any(mode(x) == c("numeric", "logical", "complex")))
		stop("x must be a numeric vector or matrix")
	old <- tsp(x)
	if(!missing(frequency)) f <- frequency
	else if(!missing(deltat)) f <- 1/deltat
	else if(!is.null(old)) f <- old[3]
	else f <- 1
	if(!is.numeric(f) || length(f) != 1 || is.na(f) || f <= 0)
		stop("frequency must be one positive number")
	f <- as.double(f)
	n <- .ts.n(x)
	if(n == 0) stop("x has no observations")
	if(!missing(start)) {
		s <- .ts.time(start, f, "start")
		if(!missing(end)) {
			e <- .ts.time(end, f, "end")
			if(abs((e - s) * f + 1 - n) > 0.001)
				stop(paste("start and end give", round((e - s) * f + 1), "times, x has", n))
		}
	}
	else if(!missing(end)) s <- .ts.time(end, f, "end") - (n - 1)/f
	else if(!is.null(old)) s <- old[1]
	else s <- 1
	tsp(x) <- c(s, s + (n - 1)/f, f)
	class(x) <- "rts"
	x
}

is.rts <- function(x)
inherits(x, "rts") && length(tsp(x)) == 3

start <- function(x)
.ts.tsp(x)[1]

end <- function(x)
.ts.tsp(x)[2]

frequency <- function(x)
.ts.tsp(x)[3]

deltat <- function(x)
1/.ts.tsp(x)[3]

# The descriptor of the time-base routines: start, step, frequency.
.ts.descriptor <- function(x)
{
	p <- .ts.tsp(x)
	c(p[1], 1/p[3], p[3])
}

time <- function(x)
{
	n <- .ts.n(x)
	p <- .ts.tsp(x)
	t <- .C("S_time_rts", as.integer(n), .ts.descriptor(x), times = double(n))$times
	tsp(t) <- p
	class(t) <- "rts"
	t
}

window <- function(x, start, end)
{
	p <- .ts.tsp(x)
	n <- .ts.n(x)
	s <- if(missing(start)) p[1] else .ts.time(start, p[3], "start")
	e <- if(missing(end)) p[2] else .ts.time(end, p[3], "end")
	eps <- .ts.eps()
	if(s > e + eps) stop("window start is after its end")
	d <- .C("S_window_rts", as.integer(n), s, e, w = .ts.descriptor(x), eps)$w
	if(d[2] == 0) stop("window starts after the end of the series")
	first <- d[2]
	last <- d[3]
	# The routine stops on the first time not before the end; one beyond
	# the end is not in the window.
	if(d[1] + (last - first)/p[3] > e + eps) last <- last - 1
	if(last < first) stop("window holds no observations of the series")
	keep <- first:last
	y <- if(length(dim(x)) == 2) unclass(x)[keep,  , drop = F] else as.vector(unclass(x))[keep]
	tsp(y) <- c(d[1], d[1] + (last - first)/p[3], p[3])
	class(y) <- "rts"
	y
}

# The series of a call to ts.intersect or ts.union with their column names.
.ts.series <- function(series, labels)
{
	if(length(series) == 0) stop("no series given")
	given <- names(series)
	if(is.null(given)) given <- rep("", length(series))
	given[given == ""] <- labels[given == ""]
	cols <- character(0)
	for(i in seq(along = series)) {
		x <- series[[i]]
		if(!any(mode(x) == c("numeric", "logical", "complex")) || .ts.n(x) == 0)
			stop(paste("argument", given[i], "is not a series with observations"))
		if(length(dim(x)) == 2) {
			cn <- dimnames(x)[[2]]
			if(is.null(cn)) cn <- seq(length = dim(x)[2])
			cols <- c(cols, paste(given[i], cn, sep = "."))
		}
		else cols <- c(cols, given[i])
	}
	list(series = series, columns = cols)
}

# The matrix of the series' values on the rows given per series (NA where a
# series has no observation), as an rts with the given tsp.
.ts.bind <- function(series, columns, rows, nrow, p)
{
	y <- matrix(NA, nrow, length(columns))
	j <- 0
	for(i in seq(along = series)) {
		x <- series[[i]]
		v <- if(length(dim(x)) == 2) unclass(x) else matrix(as.vector(unclass(x)), ncol = 1)
		for(c in seq(length = dim(v)[2])) {
			j <- j + 1
			r <- rows[[i]]
			ok <- r > 0
			y[r[ok], j] <- v[ok, c]
		}
	}
	dimnames(y) <- list(NULL, columns)
	tsp(y) <- p
	class(y) <- "rts"
	y
}

ts.intersect <- function(...)
{
	s <- .ts.series(list(...), sapply(as.list(substitute(list(...)))[-1], deparse))
	series <- s$series
	k <- length(series)
	lengths <- sapply(series, .ts.n)
	m <- min(lengths)
	d <- unlist(lapply(series, .ts.descriptor))
	z <- .C("S_rts_intersect", k = as.integer(k), as.integer(lengths), index = integer(m * k),
		tsp = d, times = double(m), .ts.eps())
	count <- z$k
	if(count == 0) stop("the series have no times in common")
	f <- if(count == 1) max(sapply(series, frequency)) else z$tsp[3]
	if(f == 0) stop("the common times of the series are not regular")
	index <- matrix(z$index[seq(length = count * k)], ncol = k, byrow = T)
	rows <- lapply(seq(length = k), function(i, index, count)
	{
		r <- integer(max(index[, i]))
		r[index[, i]] <- seq(length = count)
		r
	}
	, index, count)
	# Each series' rows up to its last common observation; the rest are
	# not in the intersection.
	series <- lapply(seq(length = k), function(i, series, rows)
	{
		x <- series[[i]]
		r <- seq(along = rows[[i]])
		if(length(dim(x)) == 2) unclass(x)[r,  , drop = F] else as.vector(unclass(x))[r]
	}
	, series, rows)
	.ts.bind(series, s$columns, rows, count, c(z$tsp[1], z$tsp[1] + (count - 1)/f, f))
}

ts.union <- function(...)
{
	s <- .ts.series(list(...), sapply(as.list(substitute(list(...)))[-1], deparse))
	series <- s$series
	eps <- .ts.eps()
	f <- sapply(series, frequency)
	if(any(abs(f - f[1]) > eps)) stop("the series have different frequencies")
	f <- f[1]
	lengths <- sapply(series, .ts.n)
	starts <- sapply(series, start)
	# A frame series from the first start to the last end fills the gaps
	# between the series, so the union is one regular grid.
	first <- min(starts)
	nframe <- round((max(sapply(series, end)) - first) * f) + 1
	lengths <- c(lengths, nframe)
	d <- c(unlist(lapply(series, .ts.descriptor)), first, 1/f, f)
	k <- length(lengths)
	total <- sum(lengths)
	z <- .C("S_rts_union", k = as.integer(k), as.integer(cumsum(lengths)), index = integer(total),
		times = double(total), tsp = d, eps)
	count <- z$k
	if(count != nframe) stop("the series are not on one grid of times")
	ends <- cumsum(lengths)
	rows <- lapply(seq(length = k - 1), function(i, index, ends, lengths)
	index[(ends[i] - lengths[i] + 1):ends[i]], z$index, ends, lengths)
	.ts.bind(series, s$columns, rows, count, c(first, first + (count - 1)/f, f))
}

# Column labels of one period: months, quarters or the positions 1..f.
.ts.labels <- function(f)
{
	if(f == 12) month.abb
	else if(f == 4) paste(1:4, "Q", sep = "")
	else as.character(seq(length = max(1, f)))
}

print.rts <- function(x, quote = F, ...)
{
	p <- .ts.tsp(x)
	if(length(dim(x)) == 2) {
		y <- unclass(x)
		tsp(y) <- NULL
		t <- time(x)
		f <- round(p[3])
		if(abs(p[3] - f) < .ts.eps() && f > 1) {
			major <- floor(t + .ts.eps())
			minor <- round((t - major) * f) + 1
			labels <- if(f == 12) paste(month.abb[minor], major) else paste(major, minor, sep = ":")
		}
		else labels <- format(as.vector(unclass(t)))
		dimnames(y) <- list(labels, dimnames(y)[[2]])
		print(y, quote = quote)
		return(invisible(x))
	}
	v <- as.vector(unclass(x))
	f <- round(p[3])
	whole <- abs(p[3] - f) < .ts.eps() && f >= 1
	offset <- if(whole) round((p[1] - floor(p[1] + .ts.eps())) * f) else 0
	if(offset >= f) offset <- 0
	.C("S_print_rts", list(v), .ts.labels(f), as.integer(length(v)), 1:1, as.integer(offset),
		4:4, as.integer(quote), p, .ts.eps())
	invisible(x)
}
