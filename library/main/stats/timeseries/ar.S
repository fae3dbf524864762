# Auto- and cross-covariances of one or more series (acf), vector
# autoregressions fitted by the Yule-Walker equations or the maximum-entropy
# lattice (ar, ar.yw, ar.burg) with their residuals, and the autoregressive
# spectrum with coherency and phase (spec.ar).  Array results are lags by
# series by series: acf[h + 1, i, j] is Cov(X[t + h, i], X[t, j]) and
# ar[l, i, j] the (i, j) element of the lag l coefficient matrix.

# The checks below give what is wrong as a string, which the function the
# user called reports itself, so that the error names that call.

# The series as doubles with its sizes, the mean of each series and its
# frequency; missing and infinite values are refused.  One series given as a vector
# stays one, which the compiled code takes as the matrix's one column.
.ar.data <- function(x)
{
	if(mode(x) != "numeric") return("x must be a numeric series")
	if(length(x) == 0) return("x is empty: a series needs at least one observation")
	X <- unclass(x)
	if(!is.null(dim(X))) X <- as.matrix(X)
	storage.mode(X) <- "double"
	n <- NROW(X)
	m <- NCOL(X)
	# Column by column: apply would split the whole matrix first.  A
	# missing or infinite value makes its series' mean so, and only then
	# are the values themselves looked at.
	x.mean <- double(m)
	if(m == 1) x.mean[1] <- mean(X)
	else for(j in 1:m) x.mean[j] <- mean(X[, j])
	if(!all(is.finite(x.mean))) {
		if(any(is.na(X))) return("missing values in x")
		if(!all(is.finite(X))) return("infinite values in x")
	}
	# The covariances are sums of products, which the sums of squares
	# bound: those must stay below the largest double.
	centred <- if(m == 1) X - x.mean else X - matrix(x.mean, n, m, byrow = T)
	if(!is.finite(sum(centred^2)))
		return("x has values too large: the sums of their squares pass the largest double")
	f <- if(is.null(tsp(x))) 1 else as.double(tsp(x)[3])
	list(X = X, n = n, m = m, mean = x.mean, frequency = f)
}

.ar.count <- function(value, what)
{
	if(!is.numeric(value) || length(value) != 1 || is.na(value) || value < 0 || value != round(value))
		return(paste(what, "must be one non-negative count"))
	as.integer(value)
}

.ar.flag <- function(value, what)
{
	if(!is.logical(value) || length(value) != 1 || is.na(value)) return(paste(what, "must be T or F"))
	value
}

# The method named by a unique abbreviation, else NULL.
.ar.method <- function(method)
{
	methods <- c("yule-walker", "burg")
	k <- if(is.character(method) && length(method) == 1) pmatch(method, methods) else NA
	if(is.na(k)) NULL else methods[k]
}

# The largest order with series * (order + 1) below the number of times.
.ar.max.order <- function(n, m)
as.integer((n - 1) %/% m - 1)

# Lagged covariances (flag 0) or correlations (flag 1) as lags x series x series.
# X comes from .ar.data, which has looked at its values already.
.ar.lagged <- function(X, n, m, lags, flag)
{
	z <- .Fortran("mlag8", n, n, m, lags, X, double(m), acov = double(m * m * (lags + 1)), NAOK = T)
	z <- .Fortran("mlag18", n, m, lags, acov = z$acov, as.integer(flag))
	array(z$acov, c(lags + 1, m, m))
}

# Whittle's recursion on the autocovariances C(0..p) (series x series x lags).
.ar.whittle <- function(acv, n, m, p)
{
	mmp <- max(1, m * m * p)
	.Fortran("ar8", as.integer(n), as.integer(m), as.integer(p), as.double(acv), order = integer(1),
		innov = double(m * m), coef = double(mmp), aic = double(p + 1), fstat = double(p + 1),
		bcoef = double(mmp), double(mmp), vwork = double(m * m), double(m * m), double(m * m),
		double(m * m), partial = double(mmp), ier = integer(1))
}

.ar.collinear <- function(k)
paste("series are collinear or too short for order", k)

acf <- function(x, lag.max, type = "correlation", plot = T)
{
	series <- deparse(substitute(x))
	types <- c("correlation", "covariance", "partial")
	k <- if(is.character(type) && length(type) == 1) pmatch(type, types) else NA
	if(is.na(k)) stop("type must be \"correlation\", \"covariance\" or \"partial\"")
	type <- types[k]
	plot <- .ar.flag(plot, "plot")
	if(is.character(plot)) stop(plot)
	s <- .ar.data(x)
	if(is.character(s)) stop(s)
	n <- s$n
	m <- s$m
	partial <- type == "partial"
	top <- if(partial) .ar.max.order(n, m) else n - 1
	if(missing(lag.max)) lag.max <- max(partial, min(top, floor(10 * log10(n/m))))
	lag.max <- .ar.count(lag.max, "lag.max")
	if(is.character(lag.max)) stop(lag.max)
	if(lag.max > top || (partial && lag.max < 1))
		stop(paste("lag.max must be between", as.integer(partial), "and", top, "for", n, "times of", m, "series"))
	if(!partial) {
		value <- .ar.lagged(s$X, n, m, lag.max, type == "correlation")
		if(type == "correlation" && any(is.nan(diag(matrix(value[1, , ], m, m)))))
			warning("a series has zero variance: its autocorrelations are NaN")
		lags <- 0:lag.max
	}
	else {
		acv <- aperm(.ar.lagged(s$X, n, m, lag.max, 0), c(2, 3, 1))
		z <- .ar.whittle(acv, n, m, lag.max)
		if(z$ier != 0) stop(.ar.collinear(z$ier - 1))
		value <- aperm(array(z$partial, c(m, m, lag.max)), c(3, 1, 2))
		lags <- 1:lag.max
	}
	result <- list(acf = value, lag = array(lags/s$frequency, dim(value)), n.used = n, type = type,
		series = series)
	class(result) <- "acf"
	if(plot && exists("plot.acf")) {
		plot.acf(result)
		return(invisible(result))
	}
	result
}

print.acf <- function(x, ...)
{
	what <- switch(x$type, correlation = "Autocorrelation", covariance = "Autocovariance",
		partial = "Partial autocorrelation")
	cat(what, "of series", x$series, "\n")
	d <- dim(x$acf)
	for(i in 1:d[2])
		for(j in 1:d[3]) {
			if(d[2] > 1) cat("series", i, "with series", j, "\n")
			v <- cbind(lag = x$lag[, i, j], value = x$acf[, i, j])
			dimnames(v) <- list(rep("", d[1]), c("lag", x$type))
			print(v)
		}
	invisible(x)
}

# One fit for ar, ar.yw, ar.burg and spec.ar, or what is wrong as a string.
.ar.fit <- function(x, aic, order.max, method, series, what = "order.max")
{
	aic <- .ar.flag(aic, "aic")
	if(is.character(aic)) return(aic)
	s <- .ar.data(x)
	if(is.character(s)) return(s)
	n <- s$n
	m <- s$m
	top <- .ar.max.order(n, m)
	if(top < 0) return(paste("the", n, "times are too few for", m, "series"))
	if(is.null(order.max)) order.max <- min(top, floor(10 * log10(n)))
	p <- .ar.count(order.max, what)
	if(is.character(p)) return(p)
	if(p > top) return(paste(what, "must be at most", top, "for", n, "times of", m, "series"))
	mmp <- max(1, m * m * p)
	x.mean <- s$mean
	if(is.matrix(s$X)) names(x.mean) <- dimnames(s$X)[[2]]
	if(method == "yule-walker") {
		acv <- aperm(.ar.lagged(s$X, n, m, p, 0), c(2, 3, 1))
		z <- .ar.whittle(acv, n, m, p)
		if(z$ier != 0) return(.ar.collinear(z$ier - 1))
		order <- if(aic) z$order else p
		coef <- z$coef
		if(!aic && z$order > 0) coef[1:(m * m * z$order)] <- z$bcoef[1:(m * m * z$order)]
		var.pred <- if(aic) z$innov * n else z$vwork * n
		aics <- z$aic
		label <- "Yule-Walker"
	}
	else {
		centred <- s$X - matrix(x.mean, n, m, byrow = T)
		z <- .Fortran("mrauto8", n, n, m, maxord = p, centred, order = integer(1), innov = double(m * m),
			coef = double(mmp), bcoef = double(mmp), double(m * m * (p + 1)), double(m * m * (p + 1)),
			double(n * m), double(m * m), double(m * m), double(m * m), double(m * m), aic = double(p + 1),
			fstat = double(p + 1), aic, partial = double(mmp), ier = integer(1))
		if(z$ier != 0) return(.ar.collinear(z$ier - 1))
		p <- z$maxord
		order <- z$order
		coef <- z$coef
		var.pred <- z$innov * n/(n - (order + 1) * m)
		aics <- z$aic[1:(p + 1)]
		label <- "Burg"
	}
	coef <- array(coef[seq(length = m * m * order)], c(m, m, order))
	r <- .Fortran("arres8", as.double(if(order > 0) coef else 0), order, s$X, m, resid = double(n * m), n,
		1:1, n, NAOK = T)$resid
	resid <- if(m == 1) r else matrix(r, n, m)
	if(!is.null(tsp(x))) resid <- rts(resid, start = tsp(x)[1], frequency = s$frequency)
	value <- list(order = order, ar = aperm(coef, c(3, 1, 2)),
		var.pred = if(m == 1) var.pred[1] else matrix(var.pred, m, m), x.mean = x.mean,
		aic = aics, n.used = n, order.max = p,
		partialacf = if(p > 0) aperm(array(z$partial[1:(m * m * p)], c(m, m, p)), c(3, 1, 2)) else NULL,
		resid = resid, method = label, series = series, frequency = s$frequency)
	class(value) <- "ar"
	value
}

ar <- function(x, aic = T, order.max, method = "yule-walker", plot = F)
{
	series <- deparse(substitute(x))
	method <- .ar.method(method)
	if(is.null(method)) stop("method must be \"yule-walker\" or \"burg\"")
	plot <- .ar.flag(plot, "plot")
	if(is.character(plot)) stop(plot)
	value <- .ar.fit(x, aic, if(missing(order.max)) NULL else order.max, method, series)
	if(is.character(value)) stop(value)
	if(!plot) return(value)
	plot.ar(value)
	invisible(value)
}

ar.yw <- function(x, aic = T, order.max)
{
	value <- .ar.fit(x, aic, if(missing(order.max)) NULL else order.max, "yule-walker", deparse(substitute(x)))
	if(is.character(value)) stop(value)
	value
}

ar.burg <- function(x, aic = T, order.max)
{
	value <- .ar.fit(x, aic, if(missing(order.max)) NULL else order.max, "burg", deparse(substitute(x)))
	if(is.character(value)) stop(value)
	value
}

print.ar <- function(x, ...)
{
	cat(x$method, "autoregression of series", x$series, "\n")
	cat("order selected:", x$order, "\n")
	if(x$order > 0) {
		cat("coefficients:\n")
		print(x$ar)
	}
	cat("innovation variance:\n")
	print(x$var.pred)
	invisible(x)
}

spec.ar <- function(x, n.freq, order, method = "yule-walker", plot = T)
{
	series <- deparse(substitute(x))
	method <- .ar.method(method)
	if(is.null(method)) stop("method must be \"yule-walker\" or \"burg\"")
	plot <- .ar.flag(plot, "plot")
	if(is.character(plot)) stop(plot)
	if(missing(n.freq)) n.freq <- 500
	n.freq <- .ar.count(n.freq, "n.freq")
	if(is.character(n.freq)) stop(n.freq)
	if(n.freq < 2) stop("n.freq must be at least 2")
	fit <- .ar.fit(x, missing(order), if(missing(order)) NULL else order, method, series, "order")
	if(is.character(fit)) stop(fit)
	m <- if(is.matrix(fit$var.pred)) ncol(fit$var.pred) else 1
	p <- fit$order
	npair <- (m * (m - 1)) %/% 2
	dt <- 1/fit$frequency
	z <- .Fortran("arspec8", m, p, as.double(fit$var.pred),
		as.double(if(p > 0) aperm(fit$ar, c(2, 3, 1)) else 0), as.integer(n.freq + 1), dt,
		spec = double((n.freq + 1) * m * m), complex(m * m), complex(m * m), ier = integer(1))
	if(z$ier != 0)
		warning(paste("the transfer matrix is singular at", z$ier, "frequencies: their values are NA"))
	u <- .Fortran("spcout8", z$spec, n.freq, m, spec = double(n.freq * m), coh = double(max(n.freq * npair, 1)),
		phase = double(max(n.freq * npair, 1)), integ = double(max(npair, 1)))
	value <- list(freq = (0:(n.freq - 1)) * (fit$frequency/(2 * (n.freq - 1))),
		spec = if(m == 1) u$spec else matrix(u$spec, n.freq, m),
		coh = if(m > 1) matrix(u$coh, n.freq, npair) else NULL,
		phase = if(m > 1) matrix(u$phase, n.freq, npair) else NULL,
		n.used = fit$n.used, series = series, method = paste("AR (", p, ") spectrum", sep = ""), order = p)
	if(m > 1) value$coh.integrated <- u$integ[1:npair]
	class(value) <- "spec"
	if(plot && exists("plot.spec")) {
		plot.spec(value)
		return(invisible(value))
	}
	value
}
