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
	if(!is.numeric(f) || length(f) != 1 || is.na(f) || f <= 0 || f == Inf)
		stop(if(missing(frequency) && !missing(deltat)) "deltat must be one positive finite number"
			else "frequency must be one positive finite number")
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

# The series with its times moved k periods earlier: the value at time t
# of lag(x, k) is that of x at t + k.
lag <- function(x, k = 1)
{
	if(!is.numeric(k) || length(k) != 1 || is.na(k)) stop("k must be one number of periods")
	p <- .ts.tsp(x)
	y <- x
	tsp(y) <- c(p[1] - k/p[3], p[2] - k/p[3], p[3])
	if(is.null(oldClass(y))) class(y) <- "rts"
	y
}

# The values of a series without its time base or class.
.ts.values <- function(x)
{
	x <- unclass(x)
	if(!is.null(tsp(x))) tsp(x) <- NULL
	x
}

# Arithmetic, comparison and logic on series: two series are taken on the
# times they share (at one frequency and on one grid); a series with a
# plain vector or number keeps its time base.  A result whose length the
# time base does not fit (a longer vector recycled the series) is a plain
# vector.
Ops.rts <- function(e1, e2)
{
	op <- get(.Generic)
	if(missing(e2)) {
		p <- tsp(e1)
		value <- op(.ts.values(e1))
	}
	else {
		p1 <- tsp(e1)
		p2 <- tsp(e2)
		eps <- .ts.eps()
		if(!is.null(p1) && !is.null(p2) && any(abs(p1 - p2) > eps)) {
			op.name <- paste("operator", .Generic)
			if(abs(p1[3] - p2[3]) > eps)
				stop(paste(op.name, "needs series of one frequency, not", p1[3], "and", p2[3]))
			s <- max(p1[1], p2[1])
			e <- min(p1[2], p2[2])
			if(s > e + eps) stop(paste(op.name, "found no times common to the series"))
			if(abs((p1[1] - p2[1]) * p1[3] - round((p1[1] - p2[1]) * p1[3])) > eps * p1[3])
				stop(paste(op.name, "needs series on one grid of times"))
			e1 <- window(e1, s, e)
			e2 <- window(e2, s, e)
			p1 <- tsp(e1)
		}
		p <- if(is.null(p1)) p2 else p1
		value <- op(.ts.values(e1), .ts.values(e2))
	}
	if(is.null(p) || .ts.n(value) != round((p[2] - p[1]) * p[3]) + 1) return(value)
	tsp(value) <- p
	class(value) <- "rts"
	value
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
	# Columns at least as wide as their labels, so the values sit under them.
	labels <- .ts.labels(f)
	.C("S_print_rts", list(v), labels, as.integer(length(v)), as.integer(max(nchar(labels))),
		as.integer(offset), 4:4, as.integer(quote), p, .ts.eps())
	invisible(x)
}

# ARIMA models.  A model is a list with order c(p, d, q), period (1 when
# absent) and the coefficients ar and ma, or a list of such components
# multiplied together.  The MA part is e(t) - theta1 e(t-1) - ...

# The model as a list of components, each with all four parts checked.
.arima.components <- function(model)
{
	if(!is.list(model)) stop("model must be a list with components order, period, ar and ma")
	if(!is.null(model$order)) model <- list(model)
	comps <- list()
	for(i in seq(along = model)) {
		m <- model[[i]]
		what <- paste("component", i, "of the model")
		o <- m$order
		if(!is.numeric(o) || length(o) != 3 || any(is.na(o)) || any(o < 0) || any(o != round(o)))
			stop(paste(what, "needs an order of three counts c(p, d, q)"))
		s <- if(is.null(m$period)) 1 else m$period
		if(!is.numeric(s) || length(s) != 1 || is.na(s) || s < 1 || s != round(s))
			stop(paste(what, "needs a period of at least 1"))
		ar <- as.double(if(is.null(m$ar)) rep(0, o[1]) else m$ar)
		ma <- as.double(if(is.null(m$ma)) rep(0, o[3]) else m$ma)
		if(length(ar) != o[1])
			stop(paste(what, "has order p =", o[1], "but", length(ar), "ar coefficients"))
		if(length(ma) != o[3])
			stop(paste(what, "has order q =", o[3], "but", length(ma), "ma coefficients"))
		if(any(is.na(c(ar, ma)))) stop(paste(what, "has missing coefficients"))
		comps[[i]] <- list(order = as.integer(o), period = as.integer(s), ar = ar, ma = ma)
	}
	comps
}

# The routines' view of the components: orders, periods, coefficients.
.arima.args <- function(comps)
{
	list(orders = as.integer(unlist(lapply(comps, function(m) m$order))),
		periods = as.integer(unlist(lapply(comps, function(m) m$period))),
		coef = as.double(unlist(lapply(comps, function(m) c(m$ar, m$ma)))),
		ncomp = length(comps))
}

# The components with the coefficients replaced by those in coef.
.arima.set <- function(comps, coef)
{
	k <- 0
	for(i in seq(along = comps)) {
		o <- comps[[i]]$order
		comps[[i]]$ar <- coef[k + seq(length = o[1])]
		k <- k + o[1]
		comps[[i]]$ma <- coef[k + seq(length = o[3])]
		k <- k + o[3]
	}
	comps
}

# Coefficients to (direction -1) or from (1) the unconstrained scale; with
# to.check, a part outside the stationary or invertible region is named.
.arima.trans <- function(a, values, direction)
{
	flags <- rep(as.integer(direction), 2 * a$ncomp)
	z <- .C("S_arima_trans", a$orders, as.integer(a$ncomp), 0:0, flags, as.double(values),
		out = double(length(values)), result = integer(1))
	list(values = z$out, bad = z$result != 0)
}

# The first component part (ar or ma) outside its region, as text.
.arima.outside <- function(comps)
{
	for(i in seq(along = comps)) for(part in c("ar", "ma")) {
			v <- as.double(comps[[i]][[part]])
			if(length(v) == 0) next
			z <- .C("S_arima_trans", c(length(v), 0:0, 0:0), 1:1, 0:0, c(-1:-1, 0:0), v,
				out = double(length(v)), result = integer(1))
			if(z$result != 0) return(paste("the", part, "coefficients of component", i,
					if(part == "ar") "are not stationary" else "are not invertible"))
		}
	""
}

# The series as doubles with NA given as a marker no value equals.
.arima.series <- function(x)
{
	x <- as.double(as.vector(unclass(x)))
	ok <- !is.na(x)
	big <- if(any(ok)) max(abs(x[ok])) else 0
	marker <- if(big < 1e+300) -2 * big - 1 else -Inf
	x[!ok] <- marker
	list(x = x, marker = marker, any.missing = !all(ok))
}

# The default conditioning: the AR and differencing orders in lags.
.arima.ncond <- function(comps)
sum(sapply(comps, function(m) (m$order[1] + m$order[2]) * m$period))

# The criterion and its pieces at the coefficients coef.
.arima.lik <- function(s, xreg, a, coef, method, n.cond, resid = F)
{
	n <- length(s$x)
	nreg <- if(is.null(xreg)) 0 else dim(xreg)[2]
	.C("S_arimalik", s$x, as.integer(n), if(nreg) as.double(xreg) else double(0),
		as.integer(nreg), a$orders, as.integer(a$ncomp), a$periods, as.double(coef),
		as.integer(method), s$marker, as.integer(resid), m2loglik = double(1),
		beta = double(nreg), resid = double(n), sigma2 = double(1), n.used = integer(1),
		n.cond = as.integer(n.cond), singular = integer(1), NAOK = T)
}

arima.mle <- function(x, model, n.cond, xreg = NULL, max.iter = 50, ...)
{
	comps <- .arima.components(model)
	a <- .arima.args(comps)
	s <- .arima.series(x)
	n <- length(s$x)
	if(!is.null(xreg)) {
		xreg <- as.matrix(xreg)
		if(dim(xreg)[1] != n)
			stop(paste("xreg has", dim(xreg)[1], "rows; the series has", n, "values"))
		if(any(is.na(xreg))) stop("xreg has missing values")
	}
	if(missing(n.cond)) n.cond <- .arima.ncond(comps)
	n.cond <- max(as.integer(n.cond), .arima.ncond(comps))
	if(n <= n.cond)
		stop(paste("the series has", n, "values, no more than the", n.cond,
			"conditioning observations"))
	outside <- .arima.outside(comps)
	if(outside != "") stop(paste("the starting values are outside the region:", outside))
	method <- if(s$any.missing) 1 else 0
	# Missing values may leave nothing after the conditioning (which the
	# filter also moves past a missing value among the first observations).
	z <- .arima.lik(s, xreg, a, a$coef, method, n.cond)
	if(z$n.used == 0)
		stop(paste("no observations are left after the", z$n.cond, "conditioning observations"))
	start <- .arima.trans(a, a$coef, -1)$values
	k <- length(start)
	objective <- function(u, s, xreg, a, method, n.cond)
	{
		coef <- .arima.trans(a, u, 1)$values
		.arima.lik(s, xreg, a, coef, method, n.cond)$m2loglik
	}
	if(k > 0) {
		fit <- nlminb(start, objective, control = list(iter.max = max.iter, eval.max = 4 *
			max.iter), s = s, xreg = xreg, a = a, method = method, n.cond = n.cond)
		coef <- .arima.trans(a, fit$parameters, 1)$values
		# The minimiser's own texts of the four convergence codes.
		converged <- any(fit$message == sapply(3:6, .port.status))
		message <- fit$message
	}
	else {
		coef <- double(0)
		converged <- T
		message <- "no coefficients to estimate"
	}
	z <- .arima.lik(s, xreg, a, coef, method, n.cond, resid = T)
	comps <- .arima.set(comps, coef)
	if(.arima.outside(comps) != "") warning(paste("the fit left the region:", .arima.outside(comps)))
	reg.coef <- z$beta
	if(z$singular != 0) {
		warning("the regression on xreg is singular; its coefficients are NA")
		reg.coef[] <- NA
	}
	vc <- .arima.var.coef(comps, z$n.used)
	nreg <- length(reg.coef)
	# The residuals of the observations after the conditioning ones keep
	# those times, so that they plot against the series' time axis.
	resid <- z$resid[seq(length = z$n.used)]
	if(z$n.used == n - z$n.cond) {
		p <- .ts.tsp(x)
		tsp(resid) <- c(p[2] - (z$n.used - 1)/p[3], p[2], p[3])
		class(resid) <- "rts"
	}
	result <- list(model = if(length(comps) == 1) comps[[1]] else comps, var.coef = vc$var,
		var.coef.reason = vc$reason, method = if(method) "Kalman filter" else
		"band likelihood", series = deparse(substitute(x)), n.cond = z$n.cond,
		n.used = z$n.used, sigma2 = z$sigma2, loglik = z$m2loglik,
		aic = z$m2loglik + 2 * (k + nreg), reg.coef = if(nreg) reg.coef else NULL,
		residuals = resid, converged = converged, conv.type = message)
	class(result) <- "arima"
	result
}

print.arima <- function(x, ...)
{
	comps <- .arima.components(x$model)
	cat("Method:", x$method, "\n")
	cat("Series:", x$series, "\n")
	for(i in seq(along = comps)) {
		m <- comps[[i]]
		cat("Model ", i, ": order (", paste(m$order, collapse = ", "), ")", if(m$period != 1)
			paste(" period", m$period), "\n", sep = "")
		if(length(m$ar)) cat("  ar:", format(m$ar), "\n")
		if(length(m$ma)) cat("  ma:", format(m$ma), "\n")
	}
	if(!is.null(x$var.coef)) {
		cat("Standard errors of the coefficients:\n")
		se <- sqrt(diag(x$var.coef))
		names(se) <- dimnames(x$var.coef)[[1]]
		print(se)
	}
	else if(!is.null(x$var.coef.reason)) cat("var.coef is unavailable:", x$var.coef.reason, "\n")
	if(!is.null(x$reg.coef)) {
		cat("Regression coefficients:\n")
		print(x$reg.coef)
	}
	cat("sigma^2:", format(x$sigma2), "\n")
	cat("-2 log-likelihood:", format(x$loglik), "  AIC:", format(x$aic), "\n")
	cat("Observations used:", x$n.used, " conditioning:", x$n.cond, "\n")
	if(!x$converged) cat("The optimiser did not converge:", x$conv.type, "\n")
	invisible(x)
}

# Names of k coefficients: ar1, ar2, ... (none for k = 0).
.arima.labels <- function(prefix, k, suffix)
if(k == 0) character(0) else paste(prefix, 1:k, suffix, sep = "")

# The variance of the ARMA coefficients: the inverse of the information
# matrix from the roots of the factors (ahess), over the observations used.
# Models of up to two components whose periods divide; otherwise, and when
# the roots are repeated or unpaired, NULL with the reason.
.arima.var.coef <- function(comps, n.used)
{
	none <- function(reason)
	list(var = NULL, reason = reason)
	if(length(comps) > 2) return(none("the model has more than two components"))
	two <- length(comps) == 2
	s <- 1
	if(two) {
		s <- comps[[2]]$period/comps[[1]]$period
		if(s != round(s)) return(none("the periods of the components do not divide"))
	}
	second <- if(two) comps[[2]] else list(ar = double(0), ma = double(0))
	groups <- list(comps[[1]]$ar, second$ar, comps[[1]]$ma, second$ma)
	p <- as.integer(sapply(groups, length))
	n <- sum(p)
	if(n == 0) return(none("the model has no coefficients"))
	m <- max(p)
	z <- .Fortran("ahess", as.double(unlist(groups)), as.integer(n), p, as.integer(s),
		double(n), double(n), double(n), double(n), info = double(n * n),
		double(max(2 * m + 2, 2 * m^2)), integer(2 * m), ier = integer(1))
	if(z$ier > 0) return(none("the root finder failed on the coefficients"))
	if(z$ier == -1) return(none("a complex root of the coefficients has no conjugate"))
	if(z$ier == -2) return(none("the coefficients have repeated roots"))
	v <- solve(matrix(z$info, n, n))/n.used
	# From the order of the factors (ar 1, ar 2, ma 1, ma 2) to that of the
	# model's coefficients (ar 1, ma 1, ar 2, ma 2).
	first <- cumsum(p) - p
	o <- c(first[1] + seq(length = p[1]), first[3] + seq(length = p[3]), first[2] + seq(length = p[2]),
		first[4] + seq(length = p[4]))
	v <- v[o, o, drop = F]
	labels <- c(.arima.labels("ar", p[1], ""), .arima.labels("ma", p[3], ""))
	if(two) labels <- c(labels, .arima.labels("ar", p[2], ".2"), .arima.labels("ma", p[4], ".2"))
	dimnames(v) <- list(labels, labels)
	list(var = v, reason = NULL)
}

arima.filt <- function(x, model)
{
	comps <- .arima.components(if(inherits(model, "arima")) model$model else model)
	a <- .arima.args(comps)
	s <- .arima.series(x)
	n <- length(s$x)
	p <- .arima.ncond(comps)
	if(n <= p) stop(paste("the series has", n, "values, no more than the", p,
			"conditioning observations"))
	z <- .C("S_arimaflt", s$x, as.integer(n), a$orders, as.integer(a$ncomp), a$periods, a$coef,
		s$marker, m2loglik = double(1), sigma2 = double(1), n.used = integer(1),
		n.cond = 0:0, pred = double(n), pred.var = double(n), filt = double(n),
		filt.var = double(n), NAOK = T)
	sigma2 <- if(inherits(model, "arima")) model$sigma2 else z$sigma2
	lead <- seq(length = z$n.cond)
	fix <- function(v, lead, scale)
	{
		v <- v * scale
		v[lead] <- NA
		v
	}
	list(pred = fix(z$pred, lead, 1), pred.var = fix(z$pred.var, lead, sigma2),
		filtered = fix(z$filt, lead, 1), filtered.var = fix(z$filt.var, lead, sigma2),
		sigma2 = sigma2, loglik = z$m2loglik, n.used = z$n.used, n.cond = z$n.cond)
}

arima.forecast <- function(x, model, n, xreg = NULL, reg.coef = NULL)
{
	if(missing(n) || length(n) != 1 || is.na(n) || n < 1) stop("n must be a positive count")
	if(!is.rts(x)) x <- rts(x)
	nx <- length(x)
	v <- as.double(as.vector(unclass(x)))
	if(!is.null(xreg)) {
		xreg <- as.matrix(xreg)
		if(dim(xreg)[1] != nx + n)
			stop(paste("xreg must have", nx + n, "rows: the series and the", n, "forecasts"))
		if(is.null(reg.coef)) reg.coef <- model$reg.coef
		if(length(reg.coef) != dim(xreg)[2])
			stop("reg.coef must hold one coefficient per column of xreg")
		mean <- as.vector(xreg %*% reg.coef)
	}
	else mean <- rep(0, nx + n)
	f <- arima.filt(c(v - mean[1:nx], rep(NA, n)), model)
	ahead <- nx + seq(length = n)
	p <- tsp(x)
	start <- p[2] + 1/p[3]
	list(mean = rts(f$pred[ahead] + mean[ahead], start = start, frequency = p[3]),
		std.err = rts(sqrt(f$pred.var[ahead]), start = start, frequency = p[3]))
}

arima.sim <- function(model, n, innov = rand.gen(n, ...), n.start, start.innov = rand.gen(n.start, ...),
	rand.gen = rnorm, xreg = NULL, reg.coef = NULL, ...)
{
	comps <- .arima.components(model)
	a <- .arima.args(comps)
	if(missing(n)) {
		if(missing(innov)) stop("give n or the innovations")
		n <- length(innov)
	}
	if(length(n) != 1 || is.na(n) || n < 1) stop("n must be a positive count")
	d <- sum(sapply(comps, function(m) m$order[2] * m$period))
	p <- sum(sapply(comps, function(m) m$order[1] * m$period))
	q <- sum(sapply(comps, function(m) m$order[3] * m$period))
	r <- max(p + d, q + 1)
	if(missing(n.start)) n.start <- if(missing(start.innov)) (if(d > 0) 100 else r) else length(start.innov)
	# A model that is not stationary has no stationary start: the start
	# covariance is refused by the simulation itself ("Could not invert cov").
	innov <- as.double(innov)
	start.innov <- as.double(start.innov)
	if(length(innov) < n) stop(paste("innov must hold", n, "values"))
	if(d == 0 && length(start.innov) < r)
		stop(paste("start.innov must hold", r, "values to start the model"))
	if(any(is.na(innov)) || any(is.na(start.innov))) stop("the innovations have missing values")
	mean <- 0
	if(!is.null(xreg)) {
		xreg <- as.matrix(xreg)
		if(dim(xreg)[1] != n) stop(paste("xreg must have", n, "rows"))
		if(length(reg.coef) != dim(xreg)[2])
			stop("reg.coef must hold one coefficient per column of xreg")
		mean <- as.vector(xreg %*% as.double(reg.coef))
	}
	z <- .C("S_arimasim", start.innov, as.integer(length(start.innov)), innov, as.integer(n),
		a$orders, as.integer(a$ncomp), a$periods, a$coef, out = double(n))
	rts(z$out + mean)
}

# The Kalman filter of a state-space model with fixed matrices:
# state(t) = transition state(t-1) + noise of covariance state.var,
# y(t) = obs' state(t) + noise of variance obs.var.  state and P are the
# filtered state and covariance before the first time; missing values of y
# are skipped.  Returns the standardised innovations (of y and, with the same
# gains, of each column of xreg), the sum of the log innovation variances,
# the -2 log-likelihood, and the last filtered state and covariance.
ssm.filter <- function(y, transition, state.var, obs, obs.var = 0, state, P, xreg = NULL)
{
	A <- as.matrix(transition)
	r <- dim(A)[1]
	if(dim(A)[2] != r) stop("transition must be a square matrix")
	Q <- as.matrix(state.var)
	if(any(dim(Q) != r)) stop(paste("state.var must be", r, "by", r))
	h <- as.double(obs)
	if(length(h) != r) stop(paste("obs must hold", r, "values"))
	if(missing(state)) state <- double(r)
	if(missing(P)) P <- diag(r) * 1e+07
	P <- as.matrix(P)
	if(length(state) != r) stop(paste("state must hold", r, "values"))
	if(any(dim(P) != r)) stop(paste("P must be", r, "by", r))
	if(length(obs.var) != 1 || is.na(obs.var) || obs.var < 0)
		stop("obs.var must be one variance")
	s <- .arima.series(y)
	n <- length(s$x)
	nreg <- 0
	if(!is.null(xreg)) {
		xreg <- as.matrix(xreg)
		if(dim(xreg)[1] != n) stop(paste("xreg must have", n, "rows"))
		nreg <- dim(xreg)[2]
	}
	used <- sum(!is.na(as.vector(unclass(y))))
	z <- .C("S_gen_kal", as.integer(r), as.double(A), as.double(Q), h, as.double(obs.var),
		state = as.double(c(state, double(r * nreg))), P = as.double(P), as.integer(n), s$x,
		as.integer(nreg), if(nreg) as.double(xreg) else double(0), 0:0, as.integer(max(used, 1)),
		innov = double(max(used, 1) * (nreg + 1)), s$marker, logsum = double(1), m = integer(1),
		NAOK = T)
	m <- z$m
	innov <- matrix(z$innov, ncol = nreg + 1)[seq(length = m),  , drop = F]
	list(innovations = innov[, 1], xreg.innovations = if(nreg) innov[, -1, drop = F] else NULL,
		logdet = z$logsum, n.used = m, loglik = m * log(2 * pi) + z$logsum + sum(innov[, 1]^2),
		state = z$state[1:r], P = matrix(z$P, r, r))
}
