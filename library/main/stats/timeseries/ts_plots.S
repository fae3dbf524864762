# A regular series is drawn as a line against its time axis (several
# series, the columns of a matrix, on one time axis by tsplot).
plot.rts <- function(x, type = "l", xlab = "Time", ylab, ...)
{
	if(missing(ylab)) ylab <- deparse(substitute(x))
	if(is.matrix(x)) return(invisible(tsplot(x, type = type, xlab = xlab, ylab = ylab, ...)))
	plot.default(x, type = type, xlab = xlab, ylab = ylab, ...)
}

# The pictures of the time-series estimates: the correlogram of acf (and
# of an autoregression's partial autocorrelations) with its approximate
# 95% band, and the spectrum in decibels with the bandwidth and the 95%
# confidence interval of its estimate drawn as a cross.

# Lines from 0 to each value at its lag, the zero line, and the band
# +-2/sqrt(n) where band is true.
.correlogram <- function(lag, value, n, band, ylab, main, ...)
{
	ok <- !is.na(value)
	ylim <- range(c(0, value[ok]))
	limit <- 2/sqrt(n)
	if(band) ylim <- range(c(ylim, -limit, limit))
	plot(lag, value, type = "h", ylim = ylim, xlab = "Lag", ylab = ylab, main = main, ...)
	abline(h = 0)
	if(band) abline(h = c(-limit, limit), lty = 2)
	invisible()
}

# One correlogram per pair of series (a matrix of them for several).
plot.acf <- function(x, conf.int = T, ...)
{
	d <- dim(x$acf)
	m <- d[2]
	band <- conf.int && x$type != "covariance"
	ylab <- switch(x$type, correlation = "ACF", covariance = "ACF (cov)", partial = "Partial ACF")
	if(m > 1) {
		op <- par(mfrow = c(m, m))
		on.exit(par(op))
	}
	for(i in 1:m)
		for(j in 1:m) {
			main <- if(m > 1) paste("Series", i, "and", j) else paste("Series :", x$series)
			.correlogram(x$lag[, i, j], x$acf[, i, j], x$n.used, band, ylab, main, ...)
		}
	invisible(x)
}

# The partial autocorrelations of an autoregression up to the largest
# order tried, and the AIC against the order (the chosen order marked).
plot.ar <- function(x, ...)
{
	main <- paste("Series :", x$series)
	if(is.matrix(x$var.pred)) {
		plot(0:(length(x$aic) - 1), x$aic - min(x$aic), type = "b", xlab = "Order", ylab = "AIC",
			main = main, ...)
		return(invisible(x))
	}
	op <- par(mfrow = c(2, 1))
	on.exit(par(op))
	if(x$order.max > 0)
		.correlogram(1:x$order.max, as.vector(x$partialacf), x$n.used, T, "Partial ACF", main, ...)
	orders <- 0:(length(x$aic) - 1)
	aic <- x$aic - min(x$aic)
	plot(orders, aic, type = "b", xlab = "Order", ylab = "AIC", main = paste(x$method, "fit"), ...)
	points(x$order, aic[x$order + 1], pch = 16)
	invisible(x)
}

# The spectrum (decibels) against frequency, one curve per series; for an
# estimate with degrees of freedom, a cross above the curves whose
# vertical bar is the 95% confidence interval and whose horizontal bar is
# the bandwidth.
plot.spec <- function(x, conf.int = T, ...)
{
	spec <- as.matrix(x$spec)
	freq <- x$freq
	ok <- !is.na(spec)
	if(!any(ok)) stop("the spectrum has no values that are not missing")
	ylim <- range(spec[ok])
	cross <- conf.int && !is.null(x$df) && !is.na(x$df) && x$df > 0
	if(cross) {
		ci <- 10 * log10(x$df/qchisq(c(0.975, 0.025), x$df))
		gap <- 0.04 * diff(ylim)
		centre <- ylim[2] + gap - ci[1]
		ylim[2] <- centre + ci[2]
	}
	main <- paste("Series:", x$series)
	sub <- if(cross) paste(x$method, " (bandwidth = ", format(signif(x$bandwidth, 3)),
		", 95% C.I. is (", format(signif(ci[1], 3)), ", ", format(signif(ci[2], 3)), ") dB)", sep = "")
		else x$method
	if(ncol(spec) == 1) plot(freq, spec[, 1], type = "l", ylim = ylim, xlab = "frequency",
		ylab = "spectrum (dB)", main = main, sub = sub, ...)
	else matplot(freq, spec, type = "l", ylim = ylim, xlab = "frequency", ylab = "spectrum (dB)",
		main = main, sub = sub, ...)
	if(cross) {
		bw <- if(is.null(x$bandwidth) || is.na(x$bandwidth)) 0 else x$bandwidth
		at <- max(freq) - 0.05 * diff(range(freq)) - bw/2
		segments(at, centre + ci[1], at, centre + ci[2])
		segments(at - bw/2, centre, at + bw/2, centre)
	}
	invisible(x)
}
