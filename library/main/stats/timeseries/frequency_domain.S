# Spectrum estimation: the smoothed periodogram of one or more series with
# cross-spectra, squared coherency and phase (spec.pgram, spectrum), the
# split-cosine-bell taper (spec.taper), Daniell kernels (spec.kernel) and
# the transformable lengths of the spectrum code's transform (spec.nfft).

# The nearest lengths the transform takes: c(below, above), n itself twice
# when it can be transformed.
spec.nfft <- function(n)
{
	n <- as.integer(n)
	if(length(n) != 1 || is.na(n)) stop("n must be one count")
	z <- .Fortran("fftchk", n, nlo = integer(1), nhi = integer(1))
	c(z$nlo, z$nhi)
}

# The convolution of modified Daniell windows of the given spans (even
# spans are taken one lower; spans below 3 do nothing), centred.
spec.kernel <- function(spans)
{
	spans <- as.integer(spans)
	if(length(spans) == 0 || any(is.na(spans)) || any(spans < 1))
		stop("spans must be positive counts")
	odd <- spans - (spans %% 2 == 0)
	m <- as.integer(1 + sum(pmax(odd - 1, 0)))
	.Fortran("daniell8", spans, length(spans), kernel = double(m), m, double(max(spans)), double(m))$kernel
}

# A split cosine bell over the proportion p of each end (p at most 0.5),
# column by column.
spec.taper <- function(x, p = 0.1)
{
	if(!is.numeric(p) || length(p) != 1 || is.na(p) || p < 0 || p > 0.5)
		stop("p must be one proportion between 0 and 0.5")
	X <- as.matrix(unclass(x))
	n <- nrow(X)
	for(j in seq(length = ncol(X))) {
		column <- as.double(X[, j])
		X[, j] <- .Fortran("spectaper8", x = column, n, n, as.double(p))$x
	}
	if(is.matrix(x)) x[] <- X
	else x[] <- as.vector(X)
	x
}

spec.pgram <- function(x, spans = 1, kernel = NULL, taper = 0.1, pad = 0, fast = T, demean = F, detrend = T,
	plot = T, na.action = na.fail)
{
	series <- deparse(substitute(x))
	if(!is.numeric(taper) || length(taper) != 1 || is.na(taper) || taper < 0 || taper > 0.5)
		stop("taper must be one proportion between 0 and 0.5")
	if(!is.numeric(pad) || length(pad) != 1 || is.na(pad) || pad < 0)
		stop("pad must be one non-negative proportion")
	x <- na.action(x)
	f <- if(is.null(tsp(x))) 1 else tsp(x)[3]
	X <- as.matrix(unclass(x))
	storage.mode(X) <- "double"
	n <- nrow(X)
	nser <- ncol(X)
	if(n < 2) stop("the series has fewer than two values")
	if(any(is.na(X))) stop("missing values in x")
	if(detrend || demean) {
		tc <- as.double(1:n) - (n + 1)/2
		for(j in seq(length = nser)) {
			column <- X[, j]
			column <- column - mean(column)
			if(detrend) column <- column - sum(tc * column)/sum(tc^2) * tc
			X[, j] <- column
		}
	}
	nfft <- as.integer(n + round(pad * n))
	if(fast) nfft <- spec.nfft(nfft)[2]
	else {
		near <- spec.nfft(nfft)
		if(near[1] != nfft)
			stop(paste("the spectrum code cannot transform a series of length ", nfft,
				": use fast = T, or pad to ", near[1], " or ", near[2], sep = ""))
	}
	if(is.null(kernel)) kernel <- spec.kernel(spans)
	kernel <- as.double(kernel)
	if(length(kernel) == 0 || any(is.na(kernel))) stop("kernel must be a vector of weights")
	if(length(kernel) > nfft) stop("the kernel is longer than the padded series")
	if(nfft > n) {
		padded <- matrix(0, nfft, nser)
		padded[1:n, ] <- X
	}
	else padded <- X
	nfreq <- nfft %/% 2 + 1
	npair <- (nser * (nser - 1)) %/% 2
	z <- .Fortran("pgram8", padded, nfft, n, nfft, nser, kernel, length(kernel),
		as.double(taper), spec = double((nfreq + 1) * nser * nser), as.double(1/f), double(nfft * nser),
		double(nfft * nser), freq = double(nfft), double(nfft), df = double(1), bandwidth = double(1),
		ierr = integer(1))
	if(z$ierr != 0) stop(paste("the spectrum code cannot transform a series of length", nfft))
	u <- .Fortran("spcout8", z$spec, nfreq, nser, spec = double(nfreq * nser), coh = double(max(nfreq * npair, 1)),
		phase = double(max(nfreq * npair, 1)), integ = double(max(npair, 1)), NAOK = T)
	value <- list(freq = z$freq[1:nfreq],
		spec = if(nser == 1) u$spec else matrix(u$spec, nfreq, nser),
		coh = if(nser > 1) matrix(u$coh, nfreq, npair) else NULL,
		phase = if(nser > 1) matrix(u$phase, nfreq, npair) else NULL,
		df = z$df, bandwidth = z$bandwidth, n.used = nfft, series = series,
		method = if(length(kernel) > 1) "Smoothed Periodogram" else "Raw Periodogram")
	if(nser > 1) value$coh.integrated <- u$integ[1:npair]
	class(value) <- "spec"
	if(plot && exists("plot.spec")) {
		plot.spec(value)
		return(invisible(value))
	}
	value
}

spectrum <- function(x, method = "pgram", plot = T, ...)
{
	if(!is.character(method) || length(method) != 1) stop("method must be one name")
	method <- match.arg(method, c("pgram", "ar"))
	v <- as.matrix(unclass(x))
	if(mode(v) == "numeric" && nrow(v) > 1)
		for(j in seq(length = ncol(v))) {
			column <- v[!is.na(v[, j]), j]
			if(length(column) > 1 && all(column == column[1]))
				stop(paste(if(ncol(v) > 1) paste("series", j, "of x") else "x",
					"is constant: it has no spectrum to estimate"))
		}
	if(method == "ar" && !exists("spec.ar")) stop("method \"ar\" needs spec.ar, which is not available")
	# estimated unplotted, so that the plot is titled with the user's series
	value <- if(method == "ar") spec.ar(x, plot = F, ...) else spec.pgram(x, plot = F, ...)
	value$series <- deparse(substitute(x))
	if(!plot) return(value)
	plot.spec(value)
	invisible(value)
}

print.spec <- function(x, ...)
{
	cat(x$method, "of", x$series, "\n")
	cat("frequencies:", length(x$freq), "from", format(x$freq[1]), "to", format(x$freq[length(x$freq)]), "\n")
	cat("degrees of freedom:", format(x$df), "  bandwidth:", format(x$bandwidth), "  transform length:", x$n.used, "\n")
	invisible(x)
}
