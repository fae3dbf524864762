# Seasonal adjustment by SABL: a regular series (monthly for the calendar
# adjustment) decomposed on a power scale into trend, seasonal and
# irregular parts by running medians, local lines and robustness weights.

# The period and year of the first and last values, the period per cycle
# and the count, checked for what the routines need.
.sabl.span <- function(x)
{
	if(!is.rts(x)) x <- rts(x)
	p <- tsp(x)
	np <- p[3]
	if(abs(np - round(np)) > 1e-06 || np < 1) stop("the series must have a whole number of periods per cycle")
	np <- round(np)
	first <- round(p[1] * np)
	last <- round(p[2] * np)
	list(x = x, np = as.integer(np), m1 = as.integer(first %% np + 1), y1 = as.integer(first %/% np),
		m2 = as.integer(last %% np + 1), y2 = as.integer(last %/% np), n = length(x))
}

# Values as a series of the time base of x, from start (default its own).
.sabl.series <- function(values, x, start = tsp(x)[1])
rts(as.double(values), start = start, frequency = tsp(x)[3])

# The values after the end of x, for one cycle.
.sabl.after <- function(values, x)
.sabl.series(values, x, tsp(x)[2] + 1/tsp(x)[3])

.sabl.values <- function(x)
{
	v <- as.double(as.vector(unclass(x)))
	if(any(is.na(v))) stop("NA's not allowed in x")
	if(any(abs(v) == Inf)) stop("infinite values not allowed in x")
	v
}

.sabl.window <- function(w, what)
{
	if(length(w) != 1 || is.na(w) || w < 1) stop(paste(what, "must be one positive count"))
	as.integer(w)
}

sabl <- function(x, power = NULL, calendar = F, trend.window = 11, seasonal.window = 15, revisions = F,
	powers = c(-1, -0.5, -0.25, 0, 0.25, 0.5, 1))
{
	s <- .sabl.span(x)
	v <- .sabl.values(s$x)
	if(calendar && s$np != 12) stop("calendar adjustment needs a monthly series")
	if(!is.null(power)) powers <- power
	if(length(powers) < 1 || any(is.na(powers))) stop("powers must be numbers")
	npow <- length(powers)
	n <- s$n
	np <- s$np
	z <- .Fortran("sabl", as.single(v), s$m1, s$y1, s$m2, s$y2, as.integer(n), np, nrev = integer(1),
		as.single(powers), as.integer(npow), as.logical(calendar),
		.sabl.window(trend.window, "trend.window"), .sabl.window(seasonal.window, "seasonal.window"),
		dorev = as.logical(revisions), powout = single(1), crit = single(npow), xm = single(n),
		xt = single(n), trend = single(n), calcomp = single(n + np), seasonal = single(n + np),
		irregular = single(n), adjusted = single(n), weights = single(n), revisions = single(5 * np))
	x <- s$x
	first <- seq(length = n)
	result <- list(transformed = .sabl.series(z$xt, x), trend = .sabl.series(z$trend, x),
		seasonal = .sabl.series(z$seasonal[first], x), irregular = .sabl.series(z$irregular, x),
		calendar = .sabl.series(z$calcomp[first], x), adjusted = .sabl.series(z$adjusted, x),
		weights = .sabl.series(z$weights, x), projection = .sabl.after(z$seasonal[n + seq(length = np)], x),
		power = as.double(z$powout), crit = if(npow > 1) structure(as.double(z$crit), names = format(powers)),
		revisions = if(z$dorev) .sabl.series(z$revisions[seq(length = z$nrev)], x, end(x) - (z$nrev - 1)/np))
	class(result) <- "sabl"
	result
}

print.sabl <- function(x, ...)
{
	cat("Seasonal adjustment by SABL, power", format(x$power), "\n")
	if(!is.null(x$crit)) {
		cat("Criteria of the candidate powers:\n")
		print(signif(x$crit, 4))
	}
	p <- tsp(x$trend)
	cat("Series from", format(p[1]), "to", format(p[2]), "with", format(p[3]), "values per cycle\n")
	cat("Components: trend, seasonal, irregular, calendar, adjusted\n")
	if(!is.null(x$revisions)) cat("Revisions of the last", length(x$revisions), "values\n")
	invisible(x)
}

summary.sabl <- function(object, ...)
{
	parts <- c("transformed", "trend", "seasonal", "irregular", "calendar", "adjusted", "weights")
	table <- t(sapply(object[parts], function(v) quantile(as.vector(unclass(v)))))
	dimnames(table) <- list(parts, c("Min", "1st Qu.", "Median", "3rd Qu.", "Max"))
	table
}

# The stages alone.

sabl.power <- function(x, npow = 7, power = 1)
{
	s <- .sabl.span(x)
	v <- .sabl.values(s$x)
	z <- .Fortran("sablp", as.single(v), as.integer(s$n), s$np, as.integer(npow), as.single(power), 0:0,
		powout = single(1), xt = single(s$n))
	list(power = as.double(z$powout), transformed = .sabl.series(z$xt, s$x))
}

sabl.monthlength <- function(x)
{
	s <- .sabl.span(x)
	if(s$np != 12) stop("month-length adjustment needs a monthly series")
	z <- .Fortran("sablm", as.single(.sabl.values(s$x)), s$m1, s$y1, s$m2, s$y2, xm = single(s$n))
	.sabl.series(z$xm, s$x)
}

sabl.calendar <- function(x, power = 1, trend.window = 11, seasonal.window = 15)
{
	s <- .sabl.span(x)
	if(s$np != 12) stop("calendar adjustment needs a monthly series")
	z <- .Fortran("sablc", as.single(.sabl.values(s$x)), s$m1, s$y1, s$m2, s$y2,
		.sabl.window(trend.window, "trend.window"), .sabl.window(seasonal.window, "seasonal.window"),
		as.single(power), 0:0, calcomp = single(s$n + 12), xc = single(s$n))
	list(calendar = .sabl.series(z$calcomp, s$x), adjusted = .sabl.series(z$xc, s$x))
}

sabl.decompose <- function(x, trend.window = 11, seasonal.window = 15)
{
	s <- .sabl.span(x)
	n <- s$n
	z <- .Fortran("sabld", as.single(.sabl.values(s$x)), as.integer(n), s$np,
		.sabl.window(trend.window, "trend.window"), .sabl.window(seasonal.window, "seasonal.window"),
		trend = single(n), seasonal = single(n + s$np), irregular = single(n), adjusted = single(n),
		weights = single(n))
	x <- s$x
	list(trend = .sabl.series(z$trend, x), seasonal = .sabl.series(z$seasonal[seq(length = n)], x),
		irregular = .sabl.series(z$irregular, x), adjusted = .sabl.series(z$adjusted, x),
		weights = .sabl.series(z$weights, x), projection = .sabl.after(z$seasonal[n + seq(length = s$np)], x))
}

sabl.revisions <- function(x, power = 1, trend.window = 11, seasonal.window = 15)
{
	s <- .sabl.span(x)
	z <- .Fortran("sablr", as.single(.sabl.values(s$x)), s$m1, s$y1, s$m2, s$y2, s$np,
		.sabl.window(trend.window, "trend.window"), .sabl.window(seasonal.window, "seasonal.window"),
		as.single(power), kind = integer(1), revisions = single(5 * s$np))
	k <- min(s$n %/% s$np - 6, 5)
	if(k <= 0) return(NULL)
	nrev <- k * s$np
	list(revisions = .sabl.series(z$revisions[seq(length = nrev)], s$x, end(s$x) - (nrev - 1)/s$np),
		percent = z$kind == 1)
}
