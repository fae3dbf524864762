# Survival analysis: survival objects (Surv), Kaplan-Meier and
# Fleming-Harrington curves (survfit) and the Cox proportional hazards
# model for right-censored data (coxph), over the compiled survival routines.

Surv <- function(time, time2, event, type)
{
	if(missing(time)) stop("Must have a time argument")
	if(!is.numeric(time)) stop("Time variable is not numeric")
	if(missing(type)) type <- if(missing(event)) "right" else "counting"
	if(!is.character(type) || length(type) != 1 || is.na(match(type, c("right", "left", "interval", "counting"))))
		stop(paste("Invalid survival type", type))
	one.sided <- type == "right" || type == "left"
	if(one.sided) {
		if(missing(time2)) stop("Must have a status argument")
		event <- time2
	}
	else {
		if(missing(time2) || missing(event))
			stop(if(type == "interval") "Interval data needs time, time2 and status"
				else "Counting process data needs start, stop and status")
		if(!is.numeric(time2)) stop("Stop time is not numeric")
	}
	if(is.logical(event)) event <- as.numeric(event)
	else if(!is.numeric(event)) stop("Invalid status value")
	ok <- event[!is.na(event)]
	if(type == "interval") {
		# 0 right-censored, 1 exact, 2 left-censored, 3 interval-censored
		if(any(ok != 0 & ok != 1 & ok != 2 & ok != 3)) stop("Invalid status value")
	}
	else if(any(ok != 0 & ok != 1)) {
		if(all(ok == 1 | ok == 2)) event <- event - 1
		else stop("Invalid status value")
	}
	if(one.sided) {
		if(length(event) != length(time)) stop("Time and status are different lengths")
		ok <- time[!is.na(time)]
		if(any(ok < 0)) stop("Negative survival time")
		ss <- cbind(time = as.double(time), status = as.double(event))
	}
	else if(type == "interval") {
		if(length(time2) != length(time) || length(event) != length(time))
			stop("Time, time2 and status are different lengths")
		both <- !is.na(time) & !is.na(time2) & !is.na(event) & event == 3
		if(any(time2[both] < time[both])) stop("Interval end before its start")
		ss <- cbind(time1 = as.double(time), time2 = as.double(ifelse(event == 3, time2, time)),
			status = as.double(event))
	}
	else {
		if(length(time2) != length(time) || length(event) != length(time))
			stop("Start, stop and status are different lengths")
		both <- !is.na(time) & !is.na(time2)
		if(any(time2[both] <= time[both])) stop("Stop time must be > start time")
		ss <- cbind(start = as.double(time), stop = as.double(time2), status = as.double(event))
	}
	attr(ss, "type") <- type
	oldClass(ss) <- "Surv"
	ss
}

is.Surv <- function(x)
inherits(x, "Surv")

"[.Surv" <- function(x, i, j, drop = F)
if(missing(j)) .typed.rows(x, i, "Surv") else unclass(x)[i, j, drop = drop]

# Rows i of a response matrix that carries its censoring type (Surv,
# censor): the class and the type stay with whole rows.
.typed.rows <- function(x, i, class)
{
	type <- attr(x, "type")
	y <- unclass(x)
	attr(y, "type") <- NULL
	y <- y[i, , drop = F]
	attr(y, "type") <- type
	oldClass(y) <- class
	y
}

length.Surv <- function(x)
nrow(unclass(x))

as.character.Surv <- function(x, ...)
{
	y <- unclass(x)
	st <- y[, ncol(y)]
	type <- attr(x, "type")
	if(type == "interval")
		return(ifelse(is.na(st), paste(format(y[, 1]), "?", sep = ""),
			ifelse(st == 3, paste("[", format(y[, 1]), ", ", format(y[, 2]), "]", sep = ""),
			paste(format(y[, 1]), c("+", " ", "-")[pmin(st, 2) + 1], sep = ""))))
	mark <- if(type == "left") "-" else "+"
	plus <- ifelse(is.na(st), "?", ifelse(st == 0, mark, " "))
	if(type == "counting") paste("(", format(y[, 1]), ",", format(y[, 2]), plus, "]", sep = "")
	else paste(format(y[, 1]), plus, sep = "")
}

print.Surv <- function(x, quote = F, ...)
{
	print(as.character.Surv(x), quote = quote)
	invisible(x)
}

# The response, its strata and the rows in the order the routines need:
# by stratum, ascending time, events before censorings at a tie.
.surv.order <- function(time, status, strata)
order(strata, time, -status)

# The model.frame call of a fit's own call, for the fit to evaluate in its caller.
.surv.frame <- function(call)
{
	m <- call
	m[[1]] <- as.name("model.frame")
	keep <- match(c("formula", "data", "weights", "subset", "na.action"), names(m), nomatch = 0)
	m <- m[c(1, keep)]
	if(is.null(m$na.action)) m$na.action <- as.name("na.omit")
	m
}

.surv.response <- function(m)
{
	y <- model.extract(m, "response")
	if(!is.Surv(y)) stop("Response must be a survival object")
	y
}

survfit <- function(formula, data, weights, subset, na.action, type = "kaplan-meier",
	error = "greenwood", conf.type = "log", conf.int = 0.95, se.fit = T, newdata)
{
	call <- match.call()
	if(inherits(formula, "coxph"))
		return(.survfit.coxph(formula, if(missing(newdata)) NULL else newdata, conf.type = match.arg(conf.type,
			c("log", "log-log", "plain", "none")), conf.int = conf.int, se.fit = se.fit, call = call))
	type <- match.arg(type, c("kaplan-meier", "fleming-harrington", "fh2"))
	error <- match.arg(error, c("greenwood", "tsiatis"))
	conf.type <- match.arg(conf.type, c("log", "log-log", "plain", "none"))
	if(!is.numeric(conf.int) || length(conf.int) != 1 || is.na(conf.int) || conf.int <= 0 || conf.int >= 1)
		stop("conf.int must be a single number between 0 and 1")
	# An empty response is refused here, before the frame is built from it.
	if(inherits(formula, "formula") && length(formula) == 3) {
		y0 <- if(missing(data)) eval(formula[[2]], sys.parent()) else eval(formula[[2]], as.list(data))
		if(is.Surv(y0) && length(unclass(y0)) == 0) stop("the response has no observations")
	}
	m <- eval(.surv.frame(call), sys.parent())
	y <- .surv.response(m)
	counting <- attr(y, "type") == "counting"
	if(!counting && attr(y, "type") != "right") stop("survfit takes right-censored or (start, stop] data only")
	casewt <- model.extract(m, "weights")
	n <- nrow(unclass(y))
	if(is.null(casewt)) casewt <- rep(1, n)
	else if(any(is.na(casewt) | casewt <= 0)) stop("Case weights must be positive")
	ll <- attr(attr(m, "terms"), "term.labels")
	if(length(ll) == 0) group <- rep(1, n)
	else group <- .surv.group.labels(m, ll)
	yy <- unclass(y)
	bad <- is.na(casewt)
	for(k in seq(length = ncol(yy))) bad <- bad | is.na(yy[, k])
	if(any(bad)) {
		if(!missing(na.action)) stop("Missing values in the data")
		yy <- yy[!bad, , drop = F]
		casewt <- casewt[!bad]
		group <- group[!bad]
		n <- nrow(yy)
	}
	if(n == 0) stop("No observations left to fit")
	type.code <- match(type, c("kaplan-meier", "fleming-harrington", "fh2"))
	error.code <- if(error == "greenwood") 1 else 2
	fit <- if(counting) .survfit.counting(yy, casewt, group, type.code, error.code, length(ll) > 0)
		else .survfit.right(yy, casewt, group, type.code, error.code, length(ll) > 0)
	if(!se.fit) fit$std.err <- NULL
	fit$type <- type
	if(se.fit && conf.type != "none") {
		zval <- qnorm(1 - (1 - conf.int)/2)
		ci <- .surv.ci(fit$surv, fit$std.err, zval, conf.type)
		fit$upper <- ci$upper
		fit$lower <- ci$lower
		fit$conf.type <- conf.type
		fit$conf.int <- conf.int
	}
	fit$call <- call
	oldClass(fit) <- "survfit"
	fit
}

# The rows of a curve's data in the routines' order (stratum, then time),
# the strata levels, each row's stratum number and the markers of each
# stratum's last row.  The curve routines gather each distinct time's rows
# together, so the order of events and censorings within a tie does not
# matter, and one sort key is cheaper than two.
.survfit.sorted <- function(time, group, grouped)
{
	n <- length(time)
	if(!grouped) return(list(ord = sort.list(time), ends = c(integer(n - 1), 1:1), lev = 1,
		gi = rep(1:1, n)))
	lev <- .surv.levels(group)
	gi <- match(as.character(group), lev)
	ord <- order(gi, time)
	gs <- gi[ord]
	list(ord = ord, ends = as.integer(c(gs[-1] != gs[-n], T)), lev = lev, gi = gi)
}

# The curves of right-censored data: one point per distinct time of each
# stratum.
.survfit.right <- function(yy, casewt, group, type, error, grouped)
{
	n <- nrow(yy)
	so <- .survfit.sorted(yy[, 1], group, grouped)
	ord <- so$ord
	ends <- so$ends
	lev <- so$lev
	z <- .C("S_survfit2", as.integer(n), y = as.double(c(yy[ord, 1], yy[ord, 2])), 0,
		as.double(casewt[ord]), strata = ends, method = as.integer(type), as.integer(error),
		mark = double(n), surv = double(n), varh = double(n), risk = double(n), np = integer(1))
	np <- z$np
	ns <- z$method
	fit <- list(time = z$y[seq(length = np)], n.risk = z$risk[seq(length = np)],
		n.event = z$mark[seq(length = np)], surv = z$surv[seq(length = np)],
		std.err = sqrt(z$varh[seq(length = np)]), n = diff(c(0, seq(length = n)[ends == 1])))
	if(grouped) {
		counts <- diff(c(0, z$strata[seq(length = ns)]))
		names(counts) <- lev
		fit$strata <- counts
	}
	fit
}

# The curves of (start, stop] data: one point per distinct stop time of
# each stratum, with the numbers entering and censored there.
.survfit.counting <- function(yy, casewt, group, type, error, grouped)
{
	n <- nrow(yy)
	so <- .survfit.sorted(yy[, 2], group, grouped)
	ord <- so$ord
	ends <- so$ends
	lev <- so$lev
	gs <- so$gi[ord]
	tt <- yy[ord, 2]
	first <- c(T, tt[-1] != tt[-n] | gs[-1] != gs[-n])
	times <- tt[first]
	ntime <- as.vector(table(factor(gs[first], levels = seq(along = lev))))
	nt <- length(times)
	z <- .C("S_survfit3", as.integer(n), as.double(yy[ord, ]), as.double(casewt[ord]), strata = ends,
		as.integer(type), as.integer(error), as.integer(length(lev)), as.integer(ntime), as.double(times),
		n.event = double(nt), surv = double(nt), varh = double(nt), n.risk = double(nt),
		n.enter = double(nt), n.censor = double(nt))
	fit <- list(time = times, n.risk = z$n.risk, n.event = z$n.event, n.enter = z$n.enter,
		n.censor = z$n.censor, surv = z$surv, std.err = sqrt(z$varh),
		n = as.vector(table(factor(gs, levels = seq(along = lev)))))
	if(grouped) {
		names(ntime) <- lev
		fit$strata <- ntime
	}
	fit
}

# The curves of a Cox fit, one per row of newdata (the covariate means when
# there is none), one stretch per stratum: the cumulative hazard in the
# form of the fit's ties (Efron, Breslow; the exact fit takes the
# Kalbfleisch-Prentice product) and its variance with the coefficients'
# share.
.survfit.coxph <- function(fit, newdata, conf.type, conf.int, se.fit, call)
{
	r <- .coxph.rows(fit)
	coef <- ifelse(is.na(fit$coefficients), 0, fit$coefficients)
	p <- length(coef)
	if(is.null(newdata)) Z <- matrix(fit$means, 1)
	else Z <- .coxph.newx(fit, newdata)
	nc <- nrow(Z)
	n <- r$n
	ord <- r$ord
	sform <- switch(fit$method, efron = 3, breslow = 2, exact = 1)
	vform <- if(fit$method == "efron") 3 else 2
	# risk scores relative to the centred linear predictor of the fit
	newrisk <- exp(as.vector((Z - matrix(fit$means, nc, p, byrow = T)) %*% coef))
	z <- .C("S_agsurv2", as.integer(n), as.integer(p), y = as.double(c(r$start[ord], r$stop[ord],
		r$status[ord])), as.double(exp(fit$linear.predictors)[ord]), strata = c(r$ends, 0:0),
		as.double(fit$weights[ord]), surv = double(n * nc), varh = double(n * nc),
		as.double(r$x[ord, , drop = F] + matrix(fit$means, n, p, byrow = T)), as.double(fit$var),
		np = as.integer(c(sform, vform)), double(3 * p), as.integer(nc), as.double(Z), as.double(newrisk))
	np <- z$np[1]
	keep <- seq(length = np)
	surv <- matrix(z$surv[seq(length = np * nc)], np, nc)
	se <- sqrt(matrix(z$varh[seq(length = np * nc)], np, nc))
	out <- list(time = z$y[keep], n.risk = z$y[n + keep], n.event = z$y[2 * n + keep],
		surv = if(nc == 1) as.vector(surv) else surv, type = "right")
	ns <- z$strata[1]
	if(ns > 1) {
		counts <- diff(c(0, z$strata[1 + seq(length = ns)]))
		names(counts) <- fit$strata.levels
		out$strata <- counts
	}
	if(se.fit) {
		out$std.err <- if(nc == 1) as.vector(se) else se
		if(conf.type != "none") {
			ci <- .surv.ci(surv, se, qnorm(1 - (1 - conf.int)/2), conf.type)
			out$upper <- if(nc == 1) as.vector(ci$upper) else matrix(ci$upper, np, nc)
			out$lower <- if(nc == 1) as.vector(ci$lower) else matrix(ci$lower, np, nc)
			out$conf.type <- conf.type
			out$conf.int <- conf.int
		}
	}
	out$n <- n
	out$call <- call
	oldClass(out) <- c("survfit.cox", "survfit")
	out
}

# The design rows of new data for a Cox fit's covariate terms.
.coxph.newx <- function(fit, newdata)
{
	if(!is.list(newdata)) stop("newdata must be a data frame or list")
	Z <- NULL
	for(l in unique(fit$assign)) {
		v <- newdata[[l]]
		if(is.null(v)) stop(paste("newdata has no variable", l))
		lv <- fit$xlevels[[l]]
		if(!is.null(lv)) {
			v <- as.character(v)
			if(any(is.na(match(v, lv)))) stop(paste("New levels of", l))
			for(j in lv[-1]) Z <- cbind(Z, as.double(v == j))
		}
		else Z <- cbind(Z, as.matrix(v) + 0)
	}
	if(any(is.na(Z))) stop("Missing values in newdata")
	Z
}

print.survfit.cox <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, " ")
	surv <- as.matrix(x$surv)
	rows <- .survfit.rows(x)
	tab <- NULL
	for(k in seq(along = rows)) for(c in seq(length = ncol(surv))) {
		r <- rows[[k]]
		med <- .surv.median(x$time[r], surv[r, c])
		lim <- if(is.null(x$upper)) NULL else c(.surv.median(x$time[r], as.matrix(x$lower)[r, c]),
			.surv.median(x$time[r], as.matrix(x$upper)[r, c]))
		tab <- rbind(tab, c(events = sum(x$n.event[r]), median = med, lim))
	}
	level <- if(is.null(x$conf.int)) 0.95 else x$conf.int
	cn <- c("events", "median")
	if(!is.null(x$upper)) cn <- c(cn, paste(level, "LCL", sep = ""), paste(level, "UCL", sep = ""))
	rn <- if(length(rows) > 1) rep(names(rows), each = ncol(surv)) else rep("", ncol(surv))
	if(ncol(surv) > 1) rn <- paste(rn, seq(length = ncol(surv)))
	dimnames(tab) <- list(rn, cn)
	print(tab, digits = digits)
	invisible(x)
}

# Confidence limits from the standard error of the cumulative hazard.
.surv.ci <- function(surv, se, zval, conf.type)
{
	if(conf.type == "plain") {
		w <- zval * se * surv
		list(upper = pmin(surv + w, 1), lower = pmax(surv - w, 0))
	}
	else if(conf.type == "log") {
		w <- exp(zval * se)
		list(upper = pmin(surv * w, 1), lower = surv/w)
	}
	else {
		w <- zval * se/log(surv)
		list(upper = surv^exp(w), lower = surv^exp(-w))
	}
}

# The call a fit was made with, as its printed forms open.
.surv.show.call <- function(call, sep)
{
	if(is.null(call)) return(invisible())
	cat("Call:", sep, sep = "")
	dput(call)
	cat("\n")
	invisible()
}

# The rows of each stratum's points, as a list named by stratum.
.survfit.rows <- function(fit)
{
	np <- length(fit$time)
	if(is.null(fit$strata)) return(list(seq(length = np)))
	ends <- cumsum(fit$strata)
	starts <- ends - fit$strata + 1
	rows <- vector("list", length(ends))
	for(k in seq(along = ends)) rows[[k]] <- seq(length = fit$strata[k]) + starts[k] - 1
	names(rows) <- names(fit$strata)
	rows
}

# The median of one curve: the first time survival reaches 1/2 or less;
# where the curve lies at exactly 1/2 the midpoint to the next drop.
.surv.median <- function(time, surv)
{
	eps <- 1e-12
	# a limit is undefined where the curve reaches 0 with an infinite variance
	below <- seq(along = surv)[!is.na(surv) & surv <= 0.5 + eps]
	if(length(below) == 0) return(NA)
	k <- below[1]
	if(abs(surv[k] - 0.5) < eps) {
		later <- seq(along = surv)[!is.na(surv) & surv < 0.5 - eps]
		if(length(later)) return((time[k] + time[later[1]])/2)
	}
	time[k]
}

print.survfit <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, " ")
	rows <- .survfit.rows(x)
	ns <- length(rows)
	tab <- matrix(NA, ns, 5)
	for(k in seq(length = ns)) {
		r <- rows[[k]]
		tab[k, 1] <- x$n[k]
		tab[k, 2] <- sum(x$n.event[r])
		tab[k, 3] <- .surv.median(x$time[r], x$surv[r])
		if(!is.null(x$upper)) {
			tab[k, 4] <- .surv.median(x$time[r], x$lower[r])
			tab[k, 5] <- .surv.median(x$time[r], x$upper[r])
		}
	}
	level <- if(is.null(x$conf.int)) 0.95 else x$conf.int
	dimnames(tab) <- list(if(ns > 1) names(rows) else "", c("n", "events", "median",
		paste(level, "LCL", sep = ""), paste(level, "UCL", sep = "")))
	if(is.null(x$upper)) tab <- tab[, 1:3, drop = F]
	print(tab, digits = digits)
	invisible(x)
}

summary.survfit <- function(object, times, censored = F, ...)
{
	rows <- .survfit.rows(object)
	out <- NULL
	for(k in seq(along = rows)) {
		r <- rows[[k]]
		tt <- object$time[r]
		if(missing(times)) pick <- if(censored) seq(along = r) else seq(along = r)[object$n.event[r] > 0]
		else {
			times <- sort(times)
			pick <- sapply(times, function(t, tt) sum(tt <= t), tt)
		}
		when <- if(missing(times)) tt[pick] else times
		keep <- if(missing(times)) rep(T, length(pick)) else when <= max(tt)
		at0 <- pick == 0
		getv <- function(v, pick, at0, none) {
			z <- rep(none, length(pick))
			z[!at0] <- v[pick[!at0]]
			z
		}
		risk <- if(missing(times)) object$n.risk[r][pick]
			else sapply(times, function(t, tt, nr, n) {
				later <- seq(along = tt)[tt >= t]
				if(length(later)) nr[later[1]] else 0
			}, tt, object$n.risk[r])
		ev <- if(missing(times)) object$n.event[r][pick]
			else sapply(seq(along = times), function(i, times, tt, ne) {
				lo <- if(i == 1) -Inf else times[i - 1]
				sum(ne[tt > lo & tt <= times[i]])
			}, times, tt, object$n.event[r])
		surv <- getv(object$surv[r], pick, at0, 1)
		blk <- cbind(time = when, n.risk = risk, n.event = ev, survival = surv)
		if(!is.null(object$std.err))
			blk <- cbind(blk, std.err = surv * getv(object$std.err[r], pick, at0, 0))
		if(!is.null(object$upper))
			blk <- cbind(blk, lower = getv(object$lower[r], pick, at0, 1),
				upper = getv(object$upper[r], pick, at0, 1))
		blk <- blk[keep, , drop = F]
		out[[k]] <- blk
	}
	names(out) <- if(is.null(object$strata)) "" else names(rows)
	# The rows of every stratum, one after another, as named components.
	col <- function(name, out) {
		v <- unlist(lapply(out, function(b, name) if(any(dimnames(b)[[2]] == name)) b[, name] else NULL, name))
		if(length(v)) as.vector(v) else NULL
	}
	value <- list(time = col("time", out), n.risk = col("n.risk", out), n.event = col("n.event", out), surv = col("survival", out),
		std.err = col("std.err", out), lower = col("lower", out), upper = col("upper", out))
	value <- value[!sapply(value, is.null)]
	if(!is.null(object$strata)) {
		counts <- sapply(out, nrow)
		value$strata <- factor(rep(names(out), counts), levels = names(out))
	}
	value$table <- out
	value$call <- object$call
	value$conf.int <- object$conf.int
	oldClass(value) <- "summary.survfit"
	value
}

print.summary.survfit <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, " ")
	for(k in seq(along = x$table)) {
		label <- names(x$table)[k]
		if(length(label) && !is.na(label) && label != "") cat("               ", label, "\n")
		blk <- x$table[[k]]
		cn <- dimnames(blk)[[2]]
		level <- if(is.null(x$conf.int)) 0.95 else x$conf.int
		cn[cn == "lower"] <- paste("lower ", level * 100, "% CI", sep = "")
		cn[cn == "upper"] <- paste("upper ", level * 100, "% CI", sep = "")
		dimnames(blk) <- list(rep("", nrow(blk)), cn)
		print(blk, digits = digits)
		cat("\n")
	}
	invisible(x)
}

coxph.control <- function(eps = 1e-9, toler.chol = 1e-10, iter.max = 20)
{
	if(!is.numeric(iter.max) || length(iter.max) != 1 || is.na(iter.max) || iter.max < 0)
		stop("Invalid value for iterations")
	if(!is.numeric(eps) || length(eps) != 1 || is.na(eps) || eps <= 0) stop("Invalid convergence criteria")
	list(eps = eps, toler.chol = toler.chol, iter.max = as.integer(iter.max))
}

# The groups of the rows labelled by labels, one text per row, as a factor
# whose levels come in the order of the variables' values (the first
# variable slowest), a factor's in the order of its levels: not in the
# order of the labels' spelling, which puts "g=10" before "g=2".
.surv.ordered.groups <- function(labels, values)
{
	rank <- function(x) if(is.factor(x)) as.integer(unclass(x)) else match(x, sort(unique(x)))
	key <- rank(values[[1]])
	for(v in values[-1]) {
		r <- rank(v)
		key <- key * (max(c(0, r), na.rm = T) + 1) + r
	}
	factor(labels, levels = unique(labels[order(key)]))
}

# The levels of a grouping that some row has, in the grouping's order.
.surv.levels <- function(group)
if(is.factor(group)) levels(group)[sort(unique(as.integer(unclass(group))))] else sort(unique(group))

strata <- function(...)
{
	args <- list(...)
	nm <- as.character(sys.call())[-1]
	value <- paste(nm[1], "=", format(args[[1]]), sep = "")
	if(length(args) > 1) for(k in 2:length(args))
		value <- paste(value, ", ", nm[k], "=", format(args[[k]]), sep = "")
	.surv.ordered.groups(value, args)
}

coxph <- function(formula, data, weights, subset, na.action, init,
	control = coxph.control(eps = 1e-9, iter.max = 20), method = "efron", singular.ok = T,
	robust = F, model = F, x = F, y = T)
{
	call <- match.call()
	method <- match.arg(method, c("efron", "breslow", "exact"))
	m <- eval(.surv.frame(call), sys.parent())
	Y <- .surv.response(m)
	counting <- attr(Y, "type") == "counting"
	if(!counting && attr(Y, "type") != "right") stop("coxph takes right-censored or (start, stop] data only")
	Terms <- attr(m, "terms")
	ll <- attr(Terms, "term.labels")
	is.strata <- substring(ll, 1, 7) == "strata("
	n <- nrow(unclass(Y))
	if(n == 0) stop("No observations left to fit")
	if(any(is.strata)) {
		sv <- factor(m[[ll[is.strata][1]]])
		sgroup <- as.integer(sv)
		slev <- levels(sv)
	}
	else {
		sgroup <- rep(1, n)
		slev <- NULL
	}
	is.offset <- substring(ll, 1, 7) == "offset("
	is.cluster <- substring(ll, 1, 8) == "cluster("
	cluster <- if(any(is.cluster)) m[[ll[is.cluster][1]]] else NULL
	keep.terms <- ll[!is.strata & !is.offset & !is.cluster]
	X <- NULL
	cn <- NULL
	assign <- NULL
	xlevels <- list()
	pens <- list()
	frail <- NULL
	for(l in keep.terms) {
		v <- m[[l]]
		info <- attr(v, "coxph.penalty")
		if(!is.null(info)) {
			# a penalised term: the groups of a frailty, the columns of another
			info$label <- l
			if(info$kind == "frailty") {
				if(!is.null(frail)) stop("Only one frailty term is allowed")
				info$group <- as.vector(unclass(v))
				info$centre <- T
				frail <- info
				next
			}
			v <- unclass(v)
			info$cols <- ncol(X) + seq(length = ncol(v))
			if(is.null(X)) info$cols <- seq(length = ncol(v))
			pens <- c(pens, list(info))
			X <- cbind(X, v)
			cn <- c(cn, paste(l, dimnames(v)[[2]], sep = ":"))
			assign <- c(assign, rep(l, ncol(v)))
			next
		}
		if(is.factor(v)) {
			lv <- levels(v)
			for(j in lv[-1]) {
				X <- cbind(X, as.double(v == j))
				cn <- c(cn, paste(l, j, sep = ""))
			}
			assign <- c(assign, rep(l, length(lv) - 1))
			xlevels[[l]] <- lv
		}
		else {
			v <- as.matrix(v)
			storage.mode(v) <- "double"
			X <- cbind(X, v)
			cn <- c(cn, if(ncol(v) == 1) l else paste(l, seq(length = ncol(v)), sep = ""))
			assign <- c(assign, rep(l, ncol(v)))
		}
	}
	if(is.null(X)) X <- matrix(0, n, 0)
	p <- ncol(X)
	offset <- model.offset(m)
	offset <- if(is.null(offset)) rep(0, n) else as.double(offset)
	casewt <- model.extract(m, "weights")
	if(is.null(casewt)) casewt <- rep(1, n)
	else if(any(is.na(casewt) | casewt <= 0)) stop("Case weights must be positive")
	yy <- unclass(Y)
	# rows the frame's na.action could not see inside the matrix columns
	bad <- is.na(offset) | is.na(casewt) | is.na(sgroup)
	if(!is.null(cluster)) bad <- bad | is.na(cluster)
	for(k in seq(length = ncol(yy))) bad <- bad | is.na(yy[, k])
	for(k in seq(length = p)) bad <- bad | is.na(X[, k])
	if(any(bad)) {
		if(!missing(na.action)) stop("Missing values in the data")
		keep <- !bad
		yy <- yy[keep, , drop = F]
		Y <- Y[keep]
		X <- X[keep, , drop = F]
		offset <- offset[keep]
		casewt <- casewt[keep]
		sgroup <- sgroup[keep]
		if(!is.null(cluster)) cluster <- cluster[keep]
		n <- nrow(yy)
		if(n == 0) stop("No observations left to fit")
	}
	if(p == 0 && is.null(frail)) return(.coxph.null(yy, Y, offset, casewt, sgroup, slev, method, call, Terms))
	status <- yy[, ncol(yy)]
	if(sum(status) == 0) stop("No events in the data: the coefficients are not estimable")
	if(missing(init)) init <- rep(0, p)
	else if(length(init) != p) stop("Wrong length for inital values")
	if(length(pens) || !is.null(frail)) {
		if(method == "exact") stop("Penalised terms take the efron or breslow method")
		if(!is.null(frail) && any(bad)) frail$group <- frail$group[!bad]
		z <- .coxph.penfit(yy, X, offset, casewt, sgroup, control, method, pens, frail, init)
		if(z$flag > length(z$frail) + p) warning(paste("Ran out of iterations and did not converge (iteration limit ",
			control$iter.max, ")", sep = ""))
		coef <- z$coef
		names(coef) <- cn
		var <- z$var
		dimnames(var) <- list(cn, cn)
		fit <- list(coefficients = coef, var = var, loglik = z$loglik, iter = z$iter, means = z$means,
			method = method, n = n, terms = Terms, call = call, weights = casewt, df = z$df, pens = z$pens,
			frail = z$frail, frail.term = z$frail.term, frail.var = z$frail.var, ilik = z$ilik, aic = z$aic,
			residuals = z$residuals, linear.predictors = as.vector(X %*% coef) - sum(coef * z$means) + offset +
			z$eta.frail, strata.group = sgroup, y = Y)
		oldClass(fit) <- c("coxph.penal", "coxph")
		return(fit)
	}
	if(method == "exact") {
		if(any(casewt != 1)) stop("The exact method takes no case weights")
		z <- .coxph.exact(yy, X, offset, sgroup, init, control)
	}
	else z <- if(counting) .coxph.agfit(yy, X, offset, casewt, sgroup, init, control, method)
		else .coxph.fit(yy, X, offset, casewt, sgroup, init, control, method)
	var <- matrix(z$imat, p, p)
	coef <- z$coef
	if(z$flag == 1000)
		warning(paste("Ran out of iterations and did not converge (iteration limit ", control$iter.max, ")", sep = ""))
	else if(z$flag < p || any(diag(var) == 0)) {
		# A column the decomposition dropped (a constant covariate, one
		# collinear with others) has no coefficient: NA, not 0.
		which <- diag(var) == 0
		if(!singular.ok) stop(paste("X matrix deemed to be singular; variable", paste(cn[which], collapse = " ")))
		warning(paste("X matrix deemed to be singular; variable", paste(cn[which], collapse = " "),
			"has no coefficient (constant or collinear with the others)"))
		coef[which] <- NA
	}
	names(coef) <- cn
	dimnames(var) <- list(cn, cn)
	lp <- as.vector(X %*% ifelse(is.na(coef), 0, coef)) + offset - sum(ifelse(is.na(coef), 0, coef) * z$means)
	fit <- list(coefficients = coef, var = var, loglik = z$loglik, score = z$sctest,
		iter = z$iter, linear.predictors = lp, means = z$means, method = method,
		n = n, terms = Terms, call = call, weights = casewt, strata.group = sgroup,
		assign = assign, xlevels = xlevels, strata.levels = slev, design = X, y = Y)
	oldClass(fit) <- "coxph"
	if(robust || !is.null(cluster)) {
		# the sandwich from the dfbeta residuals, summed within each cluster
		D <- residuals.coxph(fit, "dfbeta")
		if(!is.null(cluster)) D <- .surv.rowsum(D, cluster)
		fit$naive.var <- var
		fit$var <- t(D) %*% D
		dimnames(fit$var) <- list(cn, cn)
	}
	if(!y) fit$y <- NULL
	if(x) fit$x <- X
	if(model) fit$model <- m
	fit
}

cluster <- function(x)
x

# A model without covariates: the log partial likelihood of the offset
# alone and its martingale residuals (exact ties take the Efron form).
.coxph.null <- function(yy, Y, offset, casewt, sgroup, slev, method, call, Terms)
{
	n <- nrow(yy)
	ties <- as.integer(method != "breslow")
	status <- yy[, ncol(yy)]
	stop.t <- yy[, ncol(yy) - 1]
	ord <- .surv.order(stop.t, status, sgroup)
	s <- sgroup[ord]
	ends <- as.integer(c(s[-1] != s[-n], T))
	score <- exp(offset)
	if(ncol(yy) == 3) {
		loglik <- .C("S_agfit_null", as.integer(n), ties, as.double(yy[ord, 1]), as.double(stop.t[ord]),
			as.integer(status[ord]), as.double(offset[ord]), as.double(casewt[ord]), ends,
			loglik = double(1))$loglik
		z <- .C("S_agmart", as.integer(n), ties, as.double(yy[ord, 1]), as.double(stop.t[ord]),
			as.integer(status[ord]), as.double(score[ord]), as.double(casewt[ord]), ends, resid = double(n))
	}
	else {
		z <- .C("S_coxfit_null", as.integer(n), ties, as.double(stop.t[ord]), as.integer(status[ord]),
			as.double(score[ord]), as.double(casewt[ord]), ends, loglik = double(1), resid = double(n))
		loglik <- z$loglik
	}
	resid <- double(n)
	resid[ord] <- .surv.na.warn(z$resid)
	fit <- list(loglik = loglik, linear.predictors = offset, residuals = resid, method = method, n = n,
		terms = Terms, call = call, weights = casewt, strata.group = sgroup, strata.levels = slev, y = Y)
	oldClass(fit) <- c("coxph.null", "coxph")
	fit
}

print.coxph.null <- function(x, ...)
{
	.surv.show.call(x$call, "\n")
	cat("Null model\n  log likelihood=", format(x$loglik), "\n  n=", x$n, "\n")
	invisible(x)
}

residuals.coxph.null <- function(object, type = "martingale", ...)
{
	type <- match.arg(type, c("martingale", "deviance"))
	resid <- object$residuals
	if(type == "deviance") resid <- .surv.deviance(resid, unclass(object$y)[, ncol(unclass(object$y))])
	resid
}

# Deviance residuals from martingale residuals.
.surv.deviance <- function(resid, status)
sign(resid) * sqrt(-2 * (resid + ifelse(status == 0, 0, status * log(status - resid))))

# The column sums of a matrix within each group of its rows.
.surv.rowsum <- function(x, group)
{
	g <- match(group, sort(unique(group)))
	out <- matrix(0, max(g), ncol(x))
	for(k in seq(length = ncol(x))) out[, k] <- tapply(x[, k], g, sum)
	out
}

# The right-censored fit: rows by stratum, ascending time, events first.
.coxph.fit <- function(yy, X, offset, casewt, sgroup, init, control, method)
{
	n <- nrow(yy)
	p <- ncol(X)
	ord <- .surv.order(yy[, 1], yy[, 2], sgroup)
	sg <- sgroup[ord]
	ends <- as.integer(c(sg[-1] != sg[-n], T))
	.C("S_coxfit2", iter = as.integer(control$iter.max), as.integer(n), as.integer(p),
		as.double(yy[ord, 1]), as.integer(yy[ord, 2]), x = as.double(X[ord, , drop = F]),
		as.double(offset[ord]), as.double(casewt[ord]), ends, means = double(p),
		coef = as.double(init), u = double(p), imat = double(p * p), loglik = double(2),
		flag = integer(1), double(2 * p * p + 3 * p + 2 * n), as.double(control$eps),
		as.double(control$toler.chol), sctest = as.double(if(method == "efron") 1 else 0))
}

# The (start, stop] fit, the rows left in place: the routine walks them
# through two orders, by decreasing stop and by decreasing start within
# each stratum, with the cumulative stratum sizes.
.coxph.agfit <- function(yy, X, offset, casewt, sgroup, init, control, method)
{
	n <- nrow(yy)
	p <- ncol(X)
	o <- .coxph.agorder(yy, sgroup)
	.C("S_agfit3", iter = as.integer(control$iter.max), as.integer(n), as.integer(p),
		as.double(yy[, 1]), as.double(yy[, 2]), as.integer(yy[, 3]), x = as.double(X),
		as.double(offset), as.double(casewt), as.integer(length(o$sizes)), o$sizes,
		o$sort1, o$sort2, means = double(p), coef = as.double(init), u = double(p),
		imat = double(p * p), loglik = double(2), flag = integer(1),
		double(2 * p * p + 3 * p + n), as.double(control$eps), as.double(control$toler.chol),
		sctest = as.double(if(method == "efron") 1 else 0))
}

# The exact partial likelihood, for either form of data: rows by stratum,
# ascending stop time, events first (right-censored rows start before
# every time).
.coxph.exact <- function(yy, X, offset, sgroup, init, control)
{
	n <- nrow(yy)
	p <- ncol(X)
	status <- yy[, ncol(yy)]
	stop.t <- yy[, ncol(yy) - 1]
	start <- if(ncol(yy) == 3) yy[, 1] else rep(min(stop.t) - 1, n)
	ord <- .surv.order(stop.t, status, sgroup)
	sg <- sgroup[ord]
	z <- .C("S_agexact", iter = as.integer(control$iter.max), as.integer(n), as.integer(p),
		as.double(start[ord]), as.double(stop.t[ord]), as.integer(status[ord]),
		as.double(X[ord, , drop = F]), as.double(offset[ord]), as.integer(c(sg[-1] != sg[-n], T)),
		means = double(p), coef = as.double(init), u = double(p), imat = double(p * p),
		loglik = double(2), flag = integer(1), double(p * p + 3 * p + n), integer(2 * n),
		as.double(control$eps), as.double(control$toler.chol), sctest = double(1))
	# the fit is uncentred; the flag of a fit without steps is 0, not the rank
	if(control$iter.max == 0) z$flag <- p - sum(diag(matrix(z$imat, p, p)) == 0)
	z
}

# The order vectors (from 0) and cumulative stratum sizes of the walk of
# the (start, stop] routines: by decreasing stop, censored before events at
# a tie, and by decreasing start.
.coxph.agorder <- function(yy, sgroup)
{
	n <- nrow(yy)
	sort1 <- order(sgroup, -yy[, 2], yy[, 3])
	sort2 <- order(sgroup, -yy[, 1])
	sg <- sgroup[sort1]
	list(sort1 = as.integer(sort1 - 1), sort2 = as.integer(sort2 - 1),
		sizes = as.integer(seq(length = n)[c(sg[-1] != sg[-n], T)]))
}

residuals.coxph <- function(object, type = "martingale", ...)
{
	type <- match.arg(type, c("martingale", "deviance", "score", "schoenfeld", "dfbeta", "dfbetas",
		"scaledsch"))
	r <- .coxph.rows(object)
	n <- r$n
	ord <- r$ord
	score <- exp(object$linear.predictors)
	efron <- as.integer(object$method != "breslow")
	if(type == "martingale" || type == "deviance") {
		if(r$counting) {
			# the walk of the fit through its two orders, rows in place
			o <- .coxph.agorder(cbind(r$start, r$stop, r$status), object$strata.group)
			resid <- .surv.na.warn(.C("S_agmart2", as.integer(n), efron, as.double(r$start),
				as.double(r$stop), as.integer(r$status), as.integer(length(o$sizes)), o$sizes,
				o$sort1, o$sort2, as.double(score), as.double(object$weights), resid = double(n),
				double(2 * n))$resid)
		}
		else {
			z <- .C("S_coxmart", as.integer(n), efron, as.double(r$stop[ord]), as.integer(r$status[ord]),
				r$ends, as.double(score[ord]), as.double(object$weights[ord]), resid = double(n))
			resid <- .surv.na.warn(z$resid)
			resid[ord] <- resid
		}
		if(type == "deviance") resid <- .surv.deviance(resid, r$status)
		return(resid)
	}
	coef <- object$coefficients
	p <- length(coef)
	X <- r$x
	V <- if(is.null(object$naive.var)) object$var else object$naive.var
	if(type == "schoenfeld" || type == "scaledsch") {
		sc <- .coxph.schoenfeld(object, r, score, efron)
		times <- attr(sc, "times")
		attr(sc, "times") <- NULL
		if(type == "scaledsch")
			sc <- sc %*% V * nrow(sc) + matrix(ifelse(is.na(coef), 0, coef), nrow(sc), p, byrow = T)
		dimnames(sc) <- list(as.character(times), names(coef))
		return(sc)
	}
	z <- if(r$counting)
		.C("S_agscore", as.integer(n), as.integer(p),
			as.double(c(r$start[ord], r$stop[ord], r$status[ord])), as.double(X[ord, , drop = F]), r$ends,
			as.double(score[ord]), as.double(object$weights[ord]), efron, resid = double(n * p),
			double(6 * p))
	else .C("S_coxscore", as.integer(n), as.integer(p), as.double(c(r$stop[ord], r$status[ord])),
			as.double(X[ord, , drop = F]), r$ends, as.double(score[ord]), as.double(object$weights[ord]),
			efron, resid = double(n * p), double(2 * p))
	resid <- matrix(0, n, p)
	resid[ord, ] <- .surv.na.warn(z$resid)
	dimnames(resid) <- list(NULL, names(coef))
	if(type == "score") return(resid)
	resid <- (resid * object$weights) %*% V
	if(type == "dfbetas") resid <- resid / matrix(sqrt(diag(V)), n, p, byrow = T)
	dimnames(resid) <- list(NULL, names(coef))
	resid
}

# Undefined residuals (a risk set of total 0) become NA, with a warning.
.surv.na.warn <- function(r)
{
	if(any(is.na(r))) {
		warning("A risk set has no weight: its residuals are NA")
		r[is.na(r)] <- NA
	}
	r
}

# A fit's rows as the residual routines want them: by stratum, ascending
# (stop) time, events first, with the stratum ends and the centred design.
.coxph.rows <- function(object)
{
	Y <- object$y
	if(is.null(Y)) stop("The fit has no response: refit with y = T")
	yy <- unclass(Y)
	n <- nrow(yy)
	counting <- ncol(yy) == 3
	status <- yy[, ncol(yy)]
	stop.t <- yy[, ncol(yy) - 1]
	sg <- object$strata.group
	ord <- .surv.order(stop.t, status, sg)
	s <- sg[ord]
	X <- object$design
	if(!is.null(X)) X <- X - matrix(object$means, n, ncol(X), byrow = T)
	list(n = n, counting = counting, status = status, stop = stop.t,
		start = if(counting) yy[, 1] else rep(min(stop.t) - 1, n), ord = ord,
		ends = as.integer(c(s[-1] != s[-n], T)), x = X)
}

# The Schoenfeld residuals of the events, by stratum and time, with their
# times as an attribute.
.coxph.schoenfeld <- function(object, r, score, efron)
{
	n <- r$n
	ord <- r$ord
	p <- ncol(r$x)
	z <- .C("S_coxscho", as.integer(n), as.integer(p),
		as.double(c(r$start[ord], r$stop[ord], r$status[ord])), x = as.double(r$x[ord, , drop = F]),
		as.double(score[ord]), r$ends, efron, double(3 * p))
	ev <- r$status[ord] == 1
	sc <- .surv.na.warn(matrix(z$x, n, p)[ev, , drop = F])
	attr(sc, "times") <- r$stop[ord][ev]
	sc
}

predict.coxph <- function(object, type = "lp", ...)
{
	type <- match.arg(type, c("lp", "risk", "expected", "terms"))
	switch(type,
		lp = object$linear.predictors,
		risk = exp(object$linear.predictors),
		expected = {
			yy <- unclass(object$y)
			yy[, ncol(yy)] - residuals.coxph(object)
		},
		terms = .coxph.terms(object))
}

# Each term's part of the centred linear predictor, a column per term.
.coxph.terms <- function(object)
{
	X <- object$design
	coef <- ifelse(is.na(object$coefficients), 0, object$coefficients)
	lab <- unique(object$assign)
	out <- matrix(0, nrow(X), length(lab))
	for(k in seq(along = lab)) {
		cols <- seq(along = coef)[object$assign == lab[k]]
		for(j in cols) out[, k] <- out[, k] + coef[j] * (X[, j] - object$means[j])
	}
	dimnames(out) <- list(NULL, lab)
	out
}

# The test of proportional hazards: the scaled Schoenfeld residuals
# against a transform of the event times.  With gk the centred transform,
# s the Schoenfeld residuals, V the variance and d the number of events,
# the global score statistic is d (sum gk s)' V (sum gk s) / sum gk^2, and
# a covariate's own the same with V reduced to its diagonal element's
# share, (d (sum gk s) V[, j])^2 / (d V[j, j] sum gk^2).
cox.zph <- function(fit, transform = "km", global = T)
{
	if(!inherits(fit, "coxph")) stop("Argument must be the result of coxph")
	coef <- fit$coefficients
	if(any(is.na(coef))) stop("The fit has coefficients that are NA")
	r <- .coxph.rows(fit)
	sres <- .coxph.schoenfeld(fit, r, exp(fit$linear.predictors), as.integer(fit$method != "breslow"))
	times <- attr(sres, "times")
	attr(sres, "times") <- NULL
	d <- nrow(sres)
	if(d < 2) stop("Fewer than two events: there is nothing to test")
	V <- if(is.null(fit$naive.var)) fit$var else fit$naive.var
	if(is.character(transform)) {
		tname <- match.arg(transform, c("km", "rank", "identity", "log"))
		g <- switch(tname,
			km = 1 - .surv.km.left(r, times),
			rank = rank(times),
			identity = times,
			log = log(times))
	}
	else {
		tname <- deparse(substitute(transform))
		g <- transform(times)
		if(length(g) != d || any(is.na(g))) stop("The transform must give one value per event time")
	}
	gc <- g - mean(g)
	ss <- sum(gc^2)
	if(ss == 0) stop("The transformed event times are all equal")
	scaled <- sres %*% V * d
	u <- as.vector(gc %*% sres)
	test <- as.vector(u %*% V) * d
	chisq <- test^2 / (d * diag(V) * ss)
	rho <- as.vector(apply(scaled, 2, function(y, g) cor(g, y), g))
	tab <- cbind(rho = rho, chisq = chisq, p = .pchisq.upper(chisq, 1))
	rn <- names(coef)
	if(global && length(coef) > 1) {
		gchi <- d * sum(u * as.vector(V %*% u)) / ss
		tab <- rbind(tab, c(NA, gchi, .pchisq.upper(gchi, length(coef))))
		rn <- c(rn, "GLOBAL")
	}
	dimnames(tab) <- list(rn, c("rho", "chisq", "p"))
	y <- scaled + matrix(coef, d, length(coef), byrow = T)
	dimnames(y) <- list(as.character(times), names(coef))
	value <- list(table = tab, x = g, y = y, var = V * d, transform = tname, call = match.call())
	oldClass(value) <- "cox.zph"
	value
}

print.cox.zph <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	print(x$table, digits = digits)
	invisible(x)
}

# The pooled Kaplan-Meier estimate just before each of the times, over
# the fit's rows (an interval is at risk at u when start < u <= stop).
.surv.km.left <- function(r, times)
{
	ut <- sort(unique(times))
	nrisk <- sapply(ut, function(u, r) sum(r$start < u & r$stop >= u), r)
	nev <- sapply(ut, function(u, r) sum(r$stop == u & r$status == 1), r)
	km <- cumprod(1 - nev/nrisk)
	c(1, km)[match(times, ut)]
}

.coxph.table <- function(x)
{
	coef <- x$coefficients
	se <- sqrt(diag(x$var))
	se[is.na(coef)] <- NA
	z <- coef/se
	if(is.null(x$naive.var))
		cbind(coef = coef, "exp(coef)" = exp(coef), "se(coef)" = se, z = z, p = 2 * (1 - pnorm(abs(z))))
	else cbind(coef = coef, "exp(coef)" = exp(coef), "se(coef)" = sqrt(diag(x$naive.var)),
		"robust se" = se, z = z, p = 2 * (1 - pnorm(abs(z))))
}

.coxph.tests <- function(x)
{
	ok <- !is.na(x$coefficients)
	df <- sum(ok)
	lr <- 2 * (x$loglik[2] - x$loglik[1])
	b <- x$coefficients[ok]
	wald <- .coxph.wald(x$var[ok, ok, drop = F], b)$test
	list(df = df, lr = lr, wald = wald, score = x$score)
}

# Wald statistics b' V- b of the columns of b, with the generalized
# inverse, and their degrees of freedom.
.coxph.wald <- function(var, b, toler = 1e-9)
{
	b <- as.matrix(b)
	p <- nrow(b)
	z <- .C("S_coxph_wtest", df = as.integer(p), as.integer(ncol(b)), as.double(var), test = as.double(b),
		solve = double(length(b)), as.double(toler))
	list(test = z$test[seq(length = ncol(b))], df = z$df, solve = matrix(z$solve, p))
}

# A Cox fit broken down by event time: events, number at risk, hazard
# increment and its variance term, weighted risk total, mean covariates,
# and the score and information contributions of each time.
coxph.detail <- function(object, riskmat = F)
{
	if(!inherits(object, "coxph") || inherits(object, "coxph.null")) stop("Argument must be a Cox fit with covariates")
	r <- .coxph.rows(object)
	n <- r$n
	ord <- r$ord
	p <- ncol(r$x)
	st <- r$status[ord]
	tt <- r$stop[ord]
	sg <- object$strata.group[ord]
	ntimes <- sum(st == 1 & !duplicated(paste(sg, tt)))
	z <- .C("S_coxdetail", as.integer(n), as.integer(p), nt = as.integer(ntimes),
		y = as.double(c(r$start[ord], tt, st)), as.double(r$x[ord, , drop = F]), ends = r$ends,
		score = as.double(exp(object$linear.predictors)[ord]), wt = as.double(object$weights[ord]),
		means = as.double(c(as.integer(object$method != "breslow"), double(ntimes * p - 1))),
		u = double(ntimes * p), imat = double(p * p * ntimes),
		rmat = as.integer(c(if(riskmat) 0 else 1, integer(n * ntimes - 1))), dtot = double(ntimes),
		double(2 * p * p + 3 * p))
	if(z$nt != ntimes) stop("The event times were miscounted")
	k <- seq(length = ntimes)
	cn <- names(object$coefficients)
	last <- z$ends[k]
	value <- list(time = tt[last], means = matrix(z$means, ntimes, p, dimnames = list(NULL, cn)),
		nevent = z$y[k], nrisk = z$y[n + k], hazard = z$y[2 * n + k], varhaz = z$wt[k],
		wtrisk = z$dtot, weights = z$score[k], score = matrix(z$u, ntimes, p, dimnames = list(NULL, cn)),
		imat = array(z$imat, c(p, p, ntimes), list(cn, cn, NULL)))
	if(!is.null(object$strata.levels)) value$strata <- object$strata.levels[sg[last]]
	if(riskmat) {
		rm <- matrix(z$rmat, n, ntimes)
		rm[ord, ] <- rm
		value$riskmat <- rm
	}
	value
}

print.coxph <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, "\n")
	print(.coxph.table(x), digits = digits)
	t <- .coxph.tests(x)
	cat("\nLikelihood ratio test=", format(round(t$lr, 2)), " on ", t$df, " df, p=",
		format(signif(.pchisq.upper(t$lr, t$df), digits)), "  n= ", x$n, "\n", sep = "")
	invisible(x)
}

summary.coxph <- function(object, ...)
{
	value <- list(call = object$call, n = object$n, coef = .coxph.table(object),
		tests = .coxph.tests(object), loglik = object$loglik)
	oldClass(value) <- "summary.coxph"
	value
}

print.summary.coxph <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, "\n")
	cat("  n=", x$n, "\n\n", sep = "")
	print(x$coef, digits = digits)
	t <- x$tests
	line <- function(label, stat, df, digits)
		cat(label, format(round(stat, 2)), " on ", df, " df,   p=",
			format(signif(.pchisq.upper(stat, df), digits)), "\n", sep = "")
	cat("\n")
	line("Likelihood ratio test= ", t$lr, t$df, digits)
	line("Wald test            = ", t$wald, t$df, digits)
	line("Score (logrank) test = ", t$score, t$df, digits)
	invisible(x)
}

survdiff <- function(formula, data, subset, na.action, rho = 0)
{
	call <- match.call()
	if(!is.numeric(rho) || length(rho) != 1 || is.na(rho)) stop("rho must be a single number")
	m <- eval(.surv.frame(call), sys.parent())
	y <- .surv.response(m)
	if(attr(y, "type") != "right") stop("survdiff takes right-censored data only")
	yy <- unclass(y)
	n <- nrow(yy)
	if(n == 0) stop("No observations left to test")
	ll <- attr(attr(m, "terms"), "term.labels")
	is.strata <- substring(ll, 1, 7) == "strata("
	sgroup <- if(any(is.strata)) as.integer(factor(m[[ll[is.strata][1]]])) else rep(1, n)
	gl <- ll[!is.strata]
	if(length(gl) == 0) stop("There is only 1 group")
	g <- as.character(m[[gl[1]]])
	if(length(gl) > 1) for(l in gl[-1]) g <- paste(g, m[[l]], sep = ", ")
	lev <- .surv.levels(.surv.ordered.groups(g, lapply(gl, function(l, m) m[[l]], m)))
	k <- length(lev)
	if(k < 2) stop("There is only 1 group")
	gi <- match(g, lev)
	ord <- order(sgroup, yy[, 1])
	sg <- sgroup[ord]
	ns <- length(unique(sgroup))
	z <- .C("S_survdiff2", as.integer(n), as.integer(k), as.integer(ns), as.double(rho),
		as.double(yy[ord, 1]), as.integer(yy[ord, 2]), as.integer(gi[ord]),
		as.integer(c(sg[-1] != sg[-n], T)), obs = double(k * ns), exp = double(k * ns),
		var = double(k * k), double(k), double(n))
	obs <- matrix(z$obs, k)
	expd <- matrix(z$exp, k)
	var <- matrix(z$var, k, k)
	o <- apply(obs, 1, sum)
	e <- apply(expd, 1, sum)
	d <- (o - e)[-k]
	chisq <- sum(d * solve(var[-k, -k, drop = F], d))
	label <- if(length(gl) == 1) paste(gl, "=", lev, sep = "") else lev
	value <- list(n = as.vector(table(factor(gi, levels = 1:k))), obs = o, exp = e, var = var,
		chisq = chisq, rho = rho, groups = label, call = call)
	oldClass(value) <- "survdiff"
	value
}

print.survdiff <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, " ")
	tab <- cbind(N = x$n, Observed = x$obs, Expected = x$exp,
		"(O-E)^2/E" = (x$obs - x$exp)^2/x$exp, "(O-E)^2/V" = (x$obs - x$exp)^2/diag(x$var))
	dimnames(tab)[[1]] <- x$groups
	print(tab, digits = digits)
	df <- length(x$obs) - 1
	cat("\n Chisq=", format(round(x$chisq, 1)), " on", df, "degrees of freedom, p=",
		format(signif(.pchisq.upper(x$chisq, df), digits)), "\n")
	invisible(x)
}

# A continuous dimension of a person-years table: the values advance with
# the follow-up time (in its units), cut at the breaks.
tcut <- function(x, breaks, labels, scale = 1)
{
	if(!is.numeric(x)) stop("x must be numeric")
	if(missing(breaks) || length(breaks) < 2 || any(is.na(breaks)) || any(diff(breaks) <= 0))
		stop("breaks must be at least two ascending numbers")
	if(missing(labels)) labels <- paste(format(breaks[-length(breaks)]), "+ thru ", format(breaks[-1]), sep = "")
	else if(length(labels) != length(breaks) - 1) stop("Wrong length for the labels")
	x <- as.double(x) * scale
	attr(x, "cutpoints") <- as.double(breaks) * scale
	attr(x, "labels") <- labels
	oldClass(x) <- "tcut"
	x
}

"[.tcut" <- function(x, i)
{
	y <- unclass(x)[i]
	attributes(y) <- attributes(x)[c("cutpoints", "labels")]
	oldClass(y) <- "tcut"
	y
}

is.ratetable <- function(x)
inherits(x, "ratetable")

# A table's layout for the person-years and expected-survival routines:
# fac, dims and cut points per dimension, and each subject's values.
.surv.table.layout <- function(vars, rate)
{
	fac <- integer(0)
	dims <- integer(0)
	cuts <- double(0)
	data <- NULL
	labels <- list()
	for(k in seq(along = vars)) {
		v <- vars[[k]]
		if(inherits(v, "tcut")) {
			br <- attr(v, "cutpoints")
			fac <- c(fac, 0:0)
			dims <- c(dims, length(br) - 1)
			cuts <- c(cuts, br)
			labels[[k]] <- attr(v, "labels")
			data <- cbind(data, as.double(unclass(v)))
		}
		else {
			f <- factor(v)
			fac <- c(fac, 1:1)
			dims <- c(dims, length(levels(f)))
			labels[[k]] <- levels(f)
			data <- cbind(data, as.double(as.integer(f)))
		}
	}
	list(fac = fac, dims = dims, cuts = cuts, data = data, labels = labels)
}

# The subjects' values on a rate table's dimensions, found by the
# dimensions' names in data or the caller's frame; categorical dimensions
# by their level names or codes.
.surv.rate.data <- function(ratetable, data, n, frame)
{
	nm <- names(dimnames(ratetable))
	fac <- attr(ratetable, "factor")
	out <- matrix(0, n, length(nm))
	for(k in seq(along = nm)) {
		v <- if(!is.null(data) && !is.null(data[[nm[k]]])) data[[nm[k]]] else get(nm[k], frame = frame)
		if(length(v) != n) stop(paste("Variable", nm[k], "of the rate table has the wrong length"))
		if(fac[k] == 1) {
			lev <- dimnames(ratetable)[[k]]
			code <- if(is.numeric(v)) v else match(as.character(v), lev)
			if(any(is.na(code) | code < 1 | code > length(lev)))
				stop(paste("Values of", nm[k], "outside the rate table"))
			out[, k] <- code
		}
		else out[, k] <- as.double(v)
	}
	if(any(is.na(out))) stop("Missing values in the rate table variables")
	out
}

.surv.rate.cuts <- function(ratetable)
{
	fac <- attr(ratetable, "factor")
	cp <- attr(ratetable, "cutpoints")
	cuts <- double(0)
	for(k in seq(along = fac)) if(fac[k] != 1) cuts <- c(cuts, as.double(cp[[k]]))
	cuts
}

pyears <- function(formula, data, weights, subset, na.action, ratetable, scale = 365.25,
	expect = "event")
{
	call <- match.call()
	expect <- match.arg(expect, c("event", "pyears"))
	m <- eval(.surv.frame(call), sys.parent())
	Y <- model.extract(m, "response")
	if(is.Surv(Y)) {
		yy <- unclass(Y)
		doevent <- 1:1
		if(any(yy[, ncol(yy) - 1] < 0)) stop("Negative follow-up time")
	}
	else {
		if(mode(Y) != "numeric") stop("The response must be a survival object or follow-up times")
		yy <- matrix(as.double(Y), ncol = 1)
		doevent <- 0:0
		if(any(yy < 0)) stop("Negative follow-up time")
	}
	n <- nrow(yy)
	casewt <- model.extract(m, "weights")
	if(is.null(casewt)) casewt <- rep(1, n)
	ll <- attr(attr(m, "terms"), "term.labels")
	if(length(ll) == 0) stop("The table needs at least one dimension")
	out <- .surv.table.layout(lapply(ll, function(l, m) m[[l]], m), F)
	cells <- prod(out$dims)
	ny <- ncol(yy)
	if(missing(ratetable))
		z <- .C("S_pyears2", as.integer(n), as.integer(ny), doevent, as.double(yy), as.double(casewt),
			as.integer(length(ll)), out$fac, as.integer(out$dims), out$cuts, as.double(out$data),
			pyears = double(cells), pn = double(cells), pcount = double(cells), offtable = double(1))
	else {
		if(!is.ratetable(ratetable)) stop("Invalid rate table")
		rdata <- .surv.rate.data(ratetable, if(missing(data)) NULL else data, n, sys.parent())
		z <- .C("S_pyears1", as.integer(n), as.integer(ny), doevent, as.double(yy), as.double(casewt),
			as.integer(length(dim(ratetable))), as.integer(attr(ratetable, "factor")),
			as.integer(dim(ratetable)), .surv.rate.cuts(ratetable), as.double(ratetable),
			as.double(rdata), as.integer(length(ll)), out$fac, as.integer(out$dims), out$cuts,
			as.integer(if(expect == "event") 1 else 0), as.double(out$data),
			pyears = double(cells), pn = double(cells), pcount = double(cells), expected = double(cells),
			offtable = double(1))
	}
	shape <- function(v, out, ll) {
		if(length(out$dims) == 1) {
			names(v) <- out$labels[[1]]
			return(v)
		}
		dn <- out$labels
		names(dn) <- ll
		array(v, out$dims, dn)
	}
	value <- list(call = call, pyears = shape(z$pyears/scale, out, ll), n = shape(z$pn, out, ll))
	if(doevent) value$event <- shape(z$pcount, out, ll)
	if(!missing(ratetable))
		value$expected <- shape(if(expect == "event") z$expected else z$expected/scale, out, ll)
	value$offtable <- z$offtable/scale
	oldClass(value) <- "pyears"
	value
}

print.pyears <- function(x, ...)
{
	.surv.show.call(x$call, " ")
	for(what in c("pyears", "n", "event", "expected")) if(!is.null(x[[what]])) {
		cat(what, ":\n", sep = "")
		print(x[[what]])
	}
	if(x$offtable > 0) cat("Off table person-years:", format(x$offtable), "\n")
	invisible(x)
}

# Expected survival from a rate table: of a cohort (by groups, the terms
# of the formula) at the times, the Ederer form (every subject followed to
# the last time) or, with conditional = T, over each subject's own
# follow-up (the response); or, with cohort = F, each subject's expected
# survival at its own follow-up time.
survexp <- function(formula, data, weights, subset, na.action, ratetable, times, cohort = T,
	conditional = F)
{
	call <- match.call()
	cox <- !missing(ratetable) && inherits(ratetable, "coxph")
	if(!cox && (missing(ratetable) || !is.ratetable(ratetable))) stop("A rate table or a Cox fit is needed")
	if(cox && !cohort) stop("Individual expected survival from a Cox fit is not available")
	# a formula of no variables at all (~ 1) has no frame: its rows are the data's
	if(cox && length(formula) == 2 && identical(formula[[2]], 1))
		return(.survexp.coxph(ratetable, data, factor(rep(1, nrow(as.data.frame(data)))), NULL,
			rep(1e300, nrow(as.data.frame(data))), if(missing(times)) NULL else times, F, call))
	m <- eval(.surv.frame(call), sys.parent())
	n <- nrow(m)
	if(n == 0) stop("No observations")
	Y <- model.extract(m, "response")
	futime <- NULL
	if(!is.null(Y)) {
		yy <- if(is.Surv(Y)) unclass(Y) else matrix(as.double(Y), ncol = 1)
		futime <- yy[, if(ncol(yy) == 3) 2 else 1] - if(ncol(yy) == 3) yy[, 1] else 0
		if(any(is.na(futime) | futime < 0)) stop("Follow-up times must be non-negative numbers")
	}
	if(cox) {
		if(conditional && is.null(futime)) stop("The conditional form needs follow-up times as the response")
		ll <- attr(attr(m, "terms"), "term.labels")
		g <- if(length(ll)) factor(m[[ll[1]]]) else factor(rep(1, n))
		return(.survexp.coxph(ratetable, if(missing(data)) m else data, g, if(length(ll)) levels(g),
			if(conditional) futime else rep(1e300, n), if(missing(times)) NULL else times, conditional, call))
	}
	rdata <- .surv.rate.data(ratetable, if(missing(data)) NULL else data, n, sys.parent())
	if(!cohort) {
		if(is.null(futime)) stop("Individual expected survival needs follow-up times as the response")
		z <- .survexp.call(ratetable, rdata, 1, seq(length = n), n, futime, max(futime) + 1)
		return(z$surv)
	}
	ll <- attr(attr(m, "terms"), "term.labels")
	if(length(ll)) {
		g <- factor(m[[ll[1]]])
		lev <- levels(g)
		group <- as.integer(g)
	}
	else {
		lev <- NULL
		group <- rep(1, n)
	}
	G <- max(group)
	if(missing(times)) stop("times are needed for a cohort")
	if(any(is.na(times)) || any(diff(times) <= 0) || any(times < 0)) stop("times must ascend from 0 or more")
	if(conditional) {
		if(is.null(futime)) stop("The conditional form needs follow-up times as the response")
		fu <- futime
	}
	else fu <- rep(max(times), n)
	z <- .survexp.call(ratetable, rdata, 0, group, G, fu, times)
	nrisk <- matrix(z$n, length(times), G)
	# an interval that no subject reaches has no expected survival
	step <- matrix(z$surv, length(times), G)
	unreached <- nrisk == 0
	step[unreached] <- 1
	surv <- apply(step, 2, cumprod)
	surv[apply(unreached, 2, cumsum) > 0] <- NA
	if(G == 1) {
		surv <- as.vector(surv)
		nrisk <- as.vector(nrisk)
	}
	else dimnames(surv) <- dimnames(nrisk) <- list(NULL, lev)
	value <- list(time = times, surv = surv, n.risk = nrisk,
		method = if(conditional) "conditional" else "ederer", call = call)
	oldClass(value) <- "survexp"
	value
}

# The expected survival of a cohort from a Cox fit of one stratum: per
# group of the cohort, the average of its subjects' predicted curves (each
# subject's own weight the survival it keeps, so the product of the steps
# is the average curve), at the fit's death times; with follow-up limits
# only the subjects still followed count at each time.  The curve form
# follows the fit's ties, and the standard error is that of the average.
.survexp.coxph <- function(fit, data, g, lev, limit, times, conditional, call)
{
	if(!is.null(fit$strata.levels)) stop("Expected survival from a stratified Cox fit is not available")
	r <- .coxph.rows(fit)
	Z <- .coxph.newx(fit, data)
	if(nrow(Z) != length(g)) stop("The cohort and its groups are different lengths")
	coef <- ifelse(is.na(fit$coefficients), 0, fit$coefficients)
	p <- length(coef)
	ord <- r$ord
	n <- r$n
	gi <- as.integer(g)
	co <- order(gi)
	K <- max(gi)
	nt <- length(unique(r$stop[r$status == 1]))
	sform <- switch(fit$method, efron = 3, breslow = 2, exact = 1)
	z <- .C("S_agsurv3", as.integer(nrow(Z)), as.integer(p), as.integer(K), as.integer(nt), 1:1,
		as.double(exp(fit$linear.predictors)[ord]), as.double(limit[co]), as.double(c(gi[co] - 1, Z[co, ])),
		as.double(coef), as.double(fit$var), as.double(fit$means), as.integer(n),
		y = as.double(c(r$start[ord], r$stop[ord], r$status[ord])),
		as.double(r$x[ord, , drop = F] + matrix(fit$means, n, p, byrow = T)),
		surv = double(nt * K), varh = double(nt * K), used = double(nt * K), as.integer(sform))
	step <- matrix(z$surv, nt, K)
	surv <- apply(step, 2, cumprod)
	if(nt == 1) surv <- matrix(surv, 1, K)
	se <- sqrt(matrix(z$varh, nt, K))
	tt <- z$y[seq(length = nt)]
	nrisk <- z$y[n + seq(length = nt)]
	if(!is.null(times)) {
		at <- sapply(times, function(t, tt) sum(tt <= t), tt)
		pick <- function(v, at) {
			v <- as.matrix(v)
			out <- matrix(1, length(at), ncol(v))
			out[at > 0, ] <- v[at[at > 0], ]
			out
		}
		surv <- pick(surv, at)
		se <- pick(se, at)
		se[at == 0, ] <- 0
		nrisk <- ifelse(at > 0, nrisk[pmax(at, 1)], nrisk[1])
		tt <- times
	}
	if(K == 1) {
		surv <- as.vector(surv)
		se <- as.vector(se)
	}
	else dimnames(surv) <- dimnames(se) <- list(NULL, lev)
	value <- list(time = tt, surv = surv, std.err = se, n.risk = nrisk,
		method = if(conditional) "conditional" else "ederer", call = call)
	oldClass(value) <- "survexp"
	value
}

# The expected survival routine over a rate table, subjects in groups 1..G
# followed for fu, at the times tt.
.survexp.call <- function(ratetable, rdata, method, group, G, fu, tt)
.C("S_pyears3", as.integer(method), as.integer(nrow(rdata)), as.integer(length(dim(ratetable))),
	as.integer(attr(ratetable, "factor")), as.integer(dim(ratetable)), .surv.rate.cuts(ratetable),
	as.double(ratetable), as.double(cbind(group, rdata)), as.double(fu), as.integer(length(tt)),
	as.integer(G), as.double(tt), surv = double(length(tt) * G), n = integer(length(tt) * G))

print.survexp <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, " ")
	surv <- as.matrix(x$surv)
	tab <- cbind(time = x$time, n.risk = as.matrix(x$n.risk)[, 1], surv)
	if(ncol(surv) == 1) dimnames(tab)[[2]][3] <- "survival"
	dimnames(tab)[[1]] <- rep("", nrow(tab))
	print(tab, digits = digits)
	invisible(x)
}
