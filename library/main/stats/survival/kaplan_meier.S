# The nonparametric estimate of a distribution function F from exact,
# right-, left- and interval-censored and truncated observations (the
# product-limit estimate where it applies, Turnbull's self-consistency
# estimate elsewhere) over the compiled estimate; its print, quantile and
# summary methods.

# self.consistency T takes the iteration also where the product-limit
# passes apply (they give the same estimate).
kaplanMeier.control <- function(maxit = 5000, tolerance = 1e-8, maxfree = 1000, self.consistency = F)
{
	if(!is.logical(self.consistency) || length(self.consistency) != 1 || is.na(self.consistency))
		stop("self.consistency must be T or F")
	if(!is.numeric(maxit) || length(maxit) != 1 || is.na(maxit) || maxit < 1) stop("maxit must be a positive number")
	if(!is.numeric(tolerance) || length(tolerance) != 1 || is.na(tolerance) || tolerance < 0 || tolerance > 0.1)
		stop("tolerance must lie between 0 and 0.1")
	if(!is.numeric(maxfree) || length(maxfree) != 1 || is.na(maxfree) || maxfree < 0)
		stop("maxfree must be a non-negative number")
	list(maxit = as.integer(maxit), tolerance = as.double(tolerance), maxfree = as.integer(maxfree),
		self.consistency = self.consistency)
}

# The meanings of the compiled estimate's error codes.
.kaplanMeier.errors <- c("there are no observations", "the response must have 1 or 2 columns",
	"the truncation bounds must have 0 to 2 columns", "the tolerance must lie between 0 and 0.1",
	"negative weights are not allowed", "an observation code is not 0 to 5",
	"an exact or one-sided observation has two different times",
	"an interval's upper end must exceed its lower end", "an interval needs two time columns",
	"a truncation code is not 1 to 4", "a one-sided truncation has two different bounds",
	"a truncation interval's upper bound must exceed its lower bound", "interval truncation needs two bound columns",
	"no observation is usable (all weights below 1?)", "the start values do not match the innermost intervals",
	"an observation lies outside its truncation range")

# The groups of a fit's terms, labelled as the curves name them: "x=value"
# for each term, joined by ", " (a strata() term gives its own); a factor
# whose levels follow the terms' values.
.surv.group.labels <- function(m, ll)
{
	label <- function(l, m) {
		v <- m[[l]]
		if(substring(l, 1, 7) == "strata(") as.character(v) else paste(l, "=", format(v), sep = "")
	}
	g <- label(ll[1], m)
	for(l in ll[-1]) g <- paste(g, ", ", label(l, m), sep = "")
	.surv.ordered.groups(g, lapply(ll, function(l, m) m[[l]], m))
}

# A formula with terms estimates one distribution per group of their
# values: the groups' rows follow one another, strata counting them.
kaplanMeier <- function(formula, data, weights, subset, truncation, control = kaplanMeier.control())
{
	call <- match.call()
	m <- call
	m[[1]] <- as.name("model.frame")
	keep <- match(c("formula", "data", "weights", "subset"), names(m), nomatch = 0)
	m <- m[c(1, keep)]
	m$na.action <- as.name("na.omit")
	if(!missing(truncation)) m$truncation <- call$truncation
	m <- eval(m, sys.parent())
	Terms <- attr(m, "terms")
	Y <- model.extract(m, "response")
	if(!is.censor(Y)) stop("The response must be a censor object")
	yy <- unclass(Y)
	n <- nrow(yy)
	if(n == 0) stop("No observations left to fit")
	w <- model.extract(m, "weights")
	if(is.null(w)) w <- rep(1, n)
	if(any(is.na(w) | w < 0)) stop("Weights must not be negative")
	tr <- if(missing(truncation)) NULL else .censor.truncation(m[["(truncation)"]], n)
	if(!is.list(control) || is.null(control$maxit) || is.null(control$self.consistency))
		stop("control must be a list made by kaplanMeier.control")
	ll <- attr(Terms, "term.labels")
	if(length(ll) == 0) {
		fit <- .kaplanMeier.said(.kaplanMeier.one(yy, w, tr, control, ""))
		fit$n <- n
	}
	else {
		group <- .surv.group.labels(m, ll)
		lev <- .surv.levels(group)
		group <- as.character(group)
		parts <- lapply(lev, function(g, group, yy, w, tr, control) {
			r <- group == g
			.kaplanMeier.one(yy[r, , drop = F], w[r], if(is.null(tr)) NULL else tr[r, , drop = F], control,
				paste(" in group", g))
		}, group, yy, w, tr, control)
		for(k in seq(along = parts)) parts[[k]] <- .kaplanMeier.said(parts[[k]])
		one <- function(k, parts) unlist(lapply(parts, function(p, k) p[[k]], k))
		fit <- list(lower = one("lower", parts), upper = one("upper", parts), prob = one("prob", parts),
			std.err = one("std.err", parts), se.available = one("se.available", parts),
			loglik = one("loglik", parts), ier = one("ier", parts),
			n = as.vector(table(factor(group, levels = lev))))
		fit$strata <- sapply(parts, function(p) length(p$prob))
		names(fit$strata) <- names(fit$n) <- names(fit$se.available) <- names(fit$loglik) <- names(fit$ier) <- lev
	}
	fit$call <- call
	oldClass(fit) <- "kaplanMeier"
	fit
}

# The errors and warnings of an estimate (.kaplanMeier.one), given in the
# frame of the caller's call.
.kaplanMeier.said <- function(fit)
{
	frame <- sys.parent()
	if(!is.null(fit$error)) eval(call("stop", fit$error), frame)
	if(!is.null(fit$warning)) eval(call("warning", fit$warning), frame)
	fit$warning <- NULL
	fit
}

# The estimate of one distribution, or its error; the messages name the
# group they come from (where).
.kaplanMeier.one <- function(yy, w, tr, control, where)
{
	n <- nrow(yy)
	code <- yy[, 3]
	if(all(code[w > 0] == 2) || all(code[w > 0] == 3))
		return(list(error = paste("Every observation", where,
			" is censored on one side: the distribution cannot be estimated", sep = "")))
	ny <- if(any(code == 4)) 2 else 1
	nty <- if(is.null(tr)) 0 else 2
	args <- list(icontrol = as.integer(c(ny, nty, 0, 0, 0, control$maxit, control$maxfree, 0, 0, 0)),
		as.single(yy[, 1:ny]), as.single(code), as.single(w), as.single(if(nty) tr[, 1:2] else rep(0, n)),
		as.single(if(nty) tr[, 3] else rep(1, n)), as.integer(n), dwork = double(2 * n + 2),
		single(7 * n + 5), integer(6 * n + 2), as.single(control$tolerance), lower = single(n + 1),
		upper = single(n + 1), prob = single(n + 1), se = single(n + 1), change = single(1))
	if(control$self.consistency) {
		# a start count that cannot match tells the number of innermost intervals
		args$icontrol[4] <- as.integer(n + 1)
		z <- do.call(".Fortran", c(list("cdfsss"), args))
		if(z$icontrol[10] == 15) {
			m <- z$icontrol[8]
			args$icontrol[4] <- as.integer(m)
			args$prob <- as.single(c(rep(1/m, m), rep(0, n + 1 - m)))
		}
	}
	z <- do.call(".Fortran", c(list("cdfsss"), args))
	ier <- z$icontrol[10]
	if(ier >= 1 && ier <= 16)
		return(list(error = paste("The estimate", where, " failed: ", .kaplanMeier.errors[ier], sep = "")))
	k <- z$icontrol[8]
	rows <- seq(length = k)
	lo <- z$lower[rows]
	hi <- z$upper[rows]
	lo[lo <= -1e29] <- -Inf
	hi[hi >= 1e29] <- Inf
	se <- z$dwork[n + 1 + rows]
	if(z$icontrol[9] == 0) se[] <- NA
	said <- if(!is.na(z$change) && z$change > 0) paste("The self-consistency iteration", where,
		" did not converge (last change ", format(z$change), ")", sep = "")
	ll <- .Fortran("cdfllk", args$icontrol, args[[2]], args[[3]], args[[4]], args[[5]], args[[6]], args[[7]],
		as.double(z$dwork[1:(n + 1)]), as.integer(k), args[[9]], args[[10]], single(n + 1), single(n + 1),
		loglik = double(1))$loglik
	list(lower = lo, upper = hi, prob = z$dwork[rows], std.err = se, se.available = z$icontrol[9] == 1,
		loglik = ll, ier = ier, warning = said)
}

# The rows of each group's estimate, as a list named by group (one
# unnamed element for a fit of one distribution).
.kaplanMeier.rows <- function(x)
{
	if(is.null(x$strata)) return(list(seq(along = x$prob)))
	ends <- cumsum(x$strata)
	rows <- lapply(seq(along = ends), function(k, ends, counts) ends[k] - counts[k] + seq(length = counts[k]),
		ends, x$strata)
	names(rows) <- names(x$strata)
	rows
}

# Group k of a fit with groups, as a fit of one distribution.
.kaplanMeier.group <- function(x, k, rows)
{
	r <- rows[[k]]
	one <- list(lower = x$lower[r], upper = x$upper[r], prob = x$prob[r], std.err = x$std.err[r],
		se.available = x$se.available[[k]], loglik = x$loglik[[k]], ier = x$ier[[k]], n = x$n[[k]])
	oldClass(one) <- "kaplanMeier"
	one
}

print.kaplanMeier <- function(x, digits = max(3, .Options$digits - 3), ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\n")
	rows <- .kaplanMeier.rows(x)
	for(k in seq(along = rows)) {
		if(!is.null(x$strata)) cat(names(rows)[k], "\n")
		.kaplanMeier.table(.kaplanMeier.group(x, k, rows), digits)
		if(k < length(rows)) cat("\n")
	}
	invisible(x)
}

.kaplanMeier.table <- function(x, digits)
{
	tab <- cbind(Lower = x$lower, Upper = x$upper, F = signif(x$prob, digits), "Std.Err" = signif(x$std.err, digits))
	dimnames(tab)[[1]] <- rep("", nrow(tab))
	print(tab)
	if(!x$se.available) cat("\nStandard errors are unavailable",
		if(x$ier == 21) "(too many free masses)" else "(the information matrix is singular)", "\n")
	invisible()
}

# The smallest time at which the estimate reaches each probability; a
# matrix of one row per group for a fit with groups.
quantile.kaplanMeier <- function(x, probs = c(0.25, 0.5, 0.75), ...)
{
	if(!is.numeric(probs) || any(is.na(probs) | probs < 0 | probs > 1)) stop("probs must lie between 0 and 1")
	one <- function(x, probs) {
		q <- sapply(probs, function(p, x) {
			k <- seq(along = x$prob)[x$prob >= p - 1e-12]
			if(length(k)) x$lower[k[1]] else NA
		}, x)
		names(q) <- paste(format(100 * probs), "%", sep = "")
		q
	}
	if(is.null(x$strata)) return(one(x, probs))
	rows <- .kaplanMeier.rows(x)
	q <- t(sapply(seq(along = rows), function(k, x, rows, probs, one) one(.kaplanMeier.group(x, k, rows), probs),
		x, rows, probs, one))
	if(length(probs) == 1) q <- t(q)
	dimnames(q) <- list(names(rows), paste(format(100 * probs), "%", sep = ""))
	q
}

# F and its standard error at given times (NA inside an innermost interval,
# where the estimate does not say how the mass is spread); for a fit with
# groups, a list of such data frames named by group.
summary.kaplanMeier <- function(object, times, ...)
{
	if(!missing(times) && (!is.numeric(times) || any(is.na(times)))) stop("times must be numbers")
	if(!is.null(object$strata)) {
		rows <- .kaplanMeier.rows(object)
		value <- lapply(seq(along = rows), function(k, x, rows, times) {
			g <- .kaplanMeier.group(x, k, rows)
			if(is.null(times)) summary.kaplanMeier(g) else summary.kaplanMeier(g, times)
		}, object, rows, if(missing(times)) NULL else times)
		names(value) <- names(rows)
		return(value)
	}
	if(missing(times)) times <- object$lower[is.finite(object$lower)]
	k <- sapply(times, function(t, lo) sum(lo <= t), object$lower)
	ok <- k > 0
	kk <- ifelse(ok, k, 1)
	inside <- ok & (times < object$upper[kk] | times == object$lower[kk])
	prob <- ifelse(inside, object$prob[kk], ifelse(ok, NA, 0))
	se <- ifelse(inside, object$std.err[kk], ifelse(ok, NA, 0))
	ans <- data.frame(time = times, prob = prob, std.err = se)
	ans
}
