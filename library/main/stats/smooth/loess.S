# Local regression: loess fits from a formula, their printing, summaries,
# predictions with standard errors, the F test between two fits, and the
# scatterplot smoother loess.smooth.  The compiled drivers do the fitting.

loess.control <- function(surface = c("interpolate", "direct"),
	statistics = c("approximate", "exact"),
	trace.hat = c("exact", "approximate"), cell = 0.2, iterations = 4, ...)
{
	surface <- match.arg(surface)
	statistics <- match.arg(statistics)
	trace.hat <- match.arg(trace.hat)
	if(!is.numeric(cell) || length(cell) != 1 || is.na(cell) || cell <= 0)
		stop("cell must be a positive number")
	if(!is.numeric(iterations) || length(iterations) != 1 || is.na(iterations) || iterations < 1)
		stop("iterations must be a positive number")
	list(surface = surface, statistics = statistics, trace.hat = trace.hat,
		cell = as.double(cell), iterations = as.integer(iterations))
}

# Predictors scaled by a trimmed standard deviation: the ceiling(0.1 n)
# smallest and largest values of each are left out.
.loess.scale <- function(x)
{
	n <- nrow(x)
	trim <- ceiling(0.1 * n)
	apply(x, 2, function(v, trim) {
		v <- sort(v)
		n <- length(v)
		sqrt(var(v[(trim + 1):(n - trim)]))
	}, trim)
}

# The names among the predictors that a parametric or drop.square
# argument picks, as a logical vector.
.loess.pick <- function(arg, names, what)
{
	if(is.logical(arg)) return(rep(arg, length = length(names)))
	at <- match(arg, names)
	if(any(is.na(at))) .caller.stop(paste(what, "names a variable that is not a predictor"))
	match(seq(along = names), at, 0) > 0
}

loess <- function(formula, data = NULL, weights, subset, na.action = na.fail, model = F,
	span = 0.75, enp.target, degree = 2, parametric = F, drop.square = F,
	normalize = T, family = c("gaussian", "symmetric"),
	method = c("loess", "model.frame"), control = loess.control(...), ...)
{
	family <- match.arg(family)
	method <- match.arg(method)
	tt <- terms(formula, data = data)
	mf <- if(missing(subset)) {
		if(missing(weights)) model.frame(tt, data = data, na.action = na.action)
		else model.frame(tt, data = data, weights = weights, na.action = na.action)
	} else {
		if(missing(weights)) model.frame(tt, data = data, subset = subset, na.action = na.action)
		else model.frame(tt, data = data, weights = weights, subset = subset, na.action = na.action)
	}
	if(method == "model.frame") return(mf)
	y <- model.response(mf)
	w <- model.weights(mf)
	vars <- attr(tt, "variables")
	pnames <- as.character(sapply(vars, function(v) paste(deparse(v), collapse = "")))[-1]
	x <- do.call("cbind", lapply(pnames, function(p, mf) as.double(mf[[p]]), mf))
	if(is.null(y) || !length(y)) stop("loess needs observations: the data are empty")
	if(!length(pnames)) stop("loess needs at least one predictor")
	x <- matrix(as.double(x), ncol = length(pnames), dimnames = list(NULL, pnames))
	y <- as.double(y)
	n <- length(y)
	if(is.null(w)) w <- rep(1, n)
	w <- as.double(w)
	if(!missing(enp.target)) {
		if(!is.numeric(enp.target) || length(enp.target) != 1 || is.na(enp.target) || enp.target <= 0 ||
			enp.target == Inf) stop("enp.target must be one positive finite number")
		span <- 1.2 * (if(degree == 2) (ncol(x) + 1) * (ncol(x) + 2)/2 else ncol(x) + 1)/enp.target
	}
	if(!is.numeric(span) || length(span) != 1 || is.na(span) || span <= 0 || span == Inf)
		stop("span must be one positive finite number")
	fit <- .loess.fit(y, x, w, span, degree, parametric, drop.square, normalize, family, control)
	fit$call <- match.call()
	fit$terms <- tt
	fit$xnames <- pnames
	if(model) fit$model <- mf
	fit
}

# Each local fit takes floor(n span) of the n points, which must be more
# than the coefficients of the local polynomial of its degree in d
# variables; what names the span in the message.
.loess.span.check <- function(span, n, degree, d, what)
{
	k <- if(degree == 0) 1 else if(degree == 1) d + 1 else ((d + 1) * (d + 2))/2
	taken <- min(n, floor(n * span))
	if(taken > k) return()
	.caller.stop(paste(what, " takes ", taken, " of the ", n, " points into each local fit: a fit of degree ",
		degree, if(d > 1) paste(" in", d, "variables"), " needs at least ", k + 1,
		if(n > k) paste("; give a span of at least", ceiling(1000 * (k + 1)/n)/1000), sep = ""))
}

.loess.fit <- function(y, x, weights, span, degree, parametric, drop.square, normalize,
	family, control)
{
	D <- ncol(x)
	n <- length(y)
	weights <- as.double(weights)
	if(n < 1) .caller.stop("loess needs observations: the data are empty")
	if(D > 8) .caller.stop("loess takes at most 8 predictors")
	if(any(is.na(x)) || any(is.na(y))) .caller.stop("missing values in loess data")
	if(length(degree) != 1 || !match(degree, 0:2, 0)) .caller.stop("degree must be 0, 1 or 2")
	if(!is.numeric(span) || length(span) != 1 || is.na(span) || span <= 0)
		.caller.stop("span must be a positive number")
	.loess.span.check(span, n, degree, D, paste("span", span))
	pnames <- dimnames(x)[[2]]
	if(is.null(pnames)) pnames <- paste("x", 1:D, sep = "")
	for(k in 1:D)
		if(n > 1 && all(x[, k] == x[1, k]))
			.caller.stop(paste("predictor", pnames[k], "is constant: it cannot be smoothed over"))
	parametric <- .loess.pick(parametric, pnames, "parametric")
	drop.square <- .loess.pick(drop.square, pnames, "drop.square")
	divisor <- rep(1, D)
	if(normalize && D > 1) {
		divisor <- .loess.scale(x)
		x <- x/rep(divisor, rep(n, D))
	}
	# Conditionally parametric predictors go last, outside the distances.
	order.drop <- order(parametric)
	x <- x[, order.drop, drop = F]
	caps <- as.integer(degree - drop.square[order.drop])
	caps[caps < 0] <- 0
	split.count <- as.integer(sum(!parametric))
	dropped <- if(degree == 2) sum(drop.square) else 0
	surface.stat <- paste(control$surface, "/", control$statistics, sep = "")
	iterations <- if(family == "gaussian") 1 else control$iterations
	robust <- as.double(rep(1, n))
	for(j in 1:iterations) {
		kind <- if(j > 1) paste(control$surface, "none", sep = "/") else surface.stat
		if(j == 1 && surface.stat == "interpolate/approximate")
			kind <- if(control$trace.hat == "exact") "interpolate/1.approx" else "interpolate/2.approx"
		z <- .C("loess_raw", y, x, weights, weights * robust, D, n, as.double(span), as.integer(degree),
			split.count, caps, as.integer(dropped), as.double(span * control$cell), kind,
			surface = double(n), parameter = integer(7), a = integer(max(200, n)),
			xi = double(max(200, n)), box = double(2 * D),
			vert = double((D + 1) * max(200, n)), diagonal = double(n),
			trace = double(1), one.delta = double(1), two.delta = double(1),
			as.integer(surface.stat == "interpolate/exact"))
		if(j == 1) {
			trace.hat <- z$trace
			one.delta <- z$one.delta
			two.delta <- z$two.delta
		}
		fitted <- z$surface
		residuals <- y - fitted
		if(j < iterations)
			robust <- .C("lowesw_", residuals, n, robust = double(n), integer(n))$robust
	}
	if(family == "gaussian") {
		s <- sqrt(sum(weights * residuals^2)/one.delta)
	} else {
		pseudo <- .C("lowesp_", n, y, fitted, weights, robust, integer(n),
			pseudo = double(n))$pseudo
		zz <- .C("loess_raw", pseudo, x, weights, weights, D, n, as.double(span),
			as.integer(degree), split.count, caps, as.integer(dropped),
			as.double(span * control$cell), paste(control$surface, "none", sep = "/"),
			surface = double(n), integer(7), integer(max(200, n)), double(max(200, n)),
			double(2 * D), double((D + 1) * max(200, n)), double(n), double(1), double(1),
			double(1), 0:0)
		pr <- pseudo - zz$surface
		s <- sqrt(sum(pr^2)/one.delta)
	}
	kd <- NULL
	if(control$surface == "interpolate") {
		nc <- z$parameter[4]
		nv <- z$parameter[5]
		kd <- list(parameter = z$parameter, a = z$a[1:nc], xi = z$xi[1:nc], box = z$box,
			vert = z$vert[1:((D + 1) * nv)])
	}
	structure(list(n = n, fitted.values = fitted, residuals = residuals, enp = round(trace.hat, 2),
		s = s, one.delta = one.delta, two.delta = two.delta, trace.hat = trace.hat,
		divisor = divisor, robust = robust, weights = weights, kd = kd,
		pars = list(span = span, degree = degree, normalize = normalize,
			parametric = parametric, drop.square = drop.square, family = family,
			surface = control$surface, cell = control$cell,
			statistics = control$statistics, trace.hat = control$trace.hat,
			iterations = iterations, order = order.drop, caps = caps,
			split.count = split.count, dropped = dropped),
		x = x, y = y), class = "loess")
}

print.loess <- function(x, ...)
{
	if(!is.null(x$call)) {
		cat("Call:\n")
		print(x$call)
	}
	cat("\nNumber of Observations:", x$n, "\n")
	cat("Equivalent Number of Parameters:", format(round(x$enp, 1)), "\n")
	if(x$pars$family == "gaussian")
		cat("Residual Standard Error:", format(signif(x$s, 4)), "\n")
	else cat("Residual Scale Estimate:", format(signif(x$s, 4)), "\n")
	invisible(x)
}

summary.loess <- function(object, ...)
{
	oldClass(object) <- c("summary.loess", oldClass(object))
	object
}

print.summary.loess <- function(x, ...)
{
	print.loess(x)
	p <- x$pars
	cat("Trace of smoother matrix:", format(round(x$trace.hat, 2)), "\n")
	cat("\nControl settings:\n")
	cat("  span     : ", format(p$span), "\n")
	cat("  degree   : ", p$degree, "\n")
	cat("  family   : ", p$family)
	if(p$family != "gaussian") cat("       iterations =", p$iterations)
	cat("\n  surface  : ", p$surface)
	if(p$surface == "interpolate") cat("  cell =", format(p$cell))
	cat("\n  normalize: ", p$normalize, "\n")
	invisible(x)
}

fitted.loess <- function(object, ...) object$fitted.values
residuals.loess <- function(object, ...) object$residuals

# Points outside the box of an interpolated surface get NA.
predict.loess <- function(object, newdata, se.fit = F, ...)
{
	D <- ncol(object$x)
	if(missing(newdata)) {
		xnew <- object$x
	} else {
		vars <- object$xnames
		xnew <- if(is.list(newdata)) {
			do.call("cbind", lapply(vars, function(v, nd) as.double(nd[[v]]), newdata))
		} else as.matrix(newdata)
		xnew <- matrix(as.double(xnew), ncol = D)
		if(D > 1 && object$pars$normalize) xnew <- xnew/rep(object$divisor, rep(nrow(xnew), D))
		xnew <- xnew[, object$pars$order, drop = F]
	}
	m <- nrow(xnew)
	p <- object$pars
	fit <- rep(NA, m)
	ok <- !apply(is.na(xnew), 1, any)
	if(p$surface == "interpolate") {
		box <- matrix(object$kd$box, nrow = 2, byrow = T)
		for(k in 1:D) ok <- ok & xnew[, k] >= box[1, k] & xnew[, k] <= box[2, k]
	}
	mo <- sum(ok)
	xo <- xnew[ok, , drop = F]
	n <- object$n
	if(mo > 0 && !se.fit) {
		fit[ok] <- if(p$surface == "interpolate") {
			kd <- object$kd
			.C("loess_ifit", kd$parameter, kd$a, kd$xi, kd$box, kd$vert, as.integer(mo),
				as.double(xo), fit = double(mo))$fit
		} else .C("loess_dfit", object$y, object$x, as.double(xo), object$weights * object$robust,
				as.double(p$span), as.integer(p$degree), p$split.count, p$caps,
				as.integer(p$dropped), as.integer(D), as.integer(n), as.integer(mo),
				fit = double(mo))$fit
	}
	if(!se.fit) return(fit)
	se <- rep(NA, m)
	if(mo > 0) {
		if(p$surface == "interpolate") {
			kd <- object$kd
			fit[ok] <- .C("loess_ifit", kd$parameter, kd$a, kd$xi, kd$box, kd$vert,
				as.integer(mo), as.double(xo), fit = double(mo))$fit
			L <- .C("loess_ise", object$y, object$x, as.double(xo), object$weights,
				as.double(p$span), as.integer(p$degree), p$split.count, p$caps,
				as.integer(p$dropped), as.double(p$span * p$cell), as.integer(D), as.integer(n),
				as.integer(mo), double(mo), L = double(mo * n))$L
		} else {
			z <- .C("loess_dfitse", object$y, object$x, as.double(xo), object$weights,
				object$weights * object$robust, as.integer(p$family == "gaussian"),
				as.double(p$span), as.integer(p$degree), p$split.count, p$caps,
				as.integer(p$dropped), as.integer(D), as.integer(n), as.integer(mo),
				fit = double(mo), L = double(mo * n))
			fit[ok] <- z$fit
			L <- z$L
		}
		L <- matrix(L, nrow = mo)
		se[ok] <- object$s * sqrt(((L^2) %*% (1/object$weights))[, 1])
	}
	list(fit = fit, se.fit = se, residual.scale = object$s,
		df = object$one.delta^2/object$two.delta)
}

anova.loess <- function(object, ...)
{
	fits <- list(object, ...)
	if(length(fits) != 2) stop("anova.loess compares exactly two loess fits")
	a <- fits[[1]]
	b <- fits[[2]]
	if(a$n != b$n) stop("the two loess fits are not of the same data")
	if(a$enp > b$enp) {
		t <- a
		a <- b
		b <- t
	}
	rss.a <- sum(a$weights * a$residuals^2)
	rss.b <- sum(b$weights * b$residuals^2)
	d1diff <- a$one.delta - b$one.delta
	df1 <- d1diff^2/(a$two.delta - b$two.delta)
	df2 <- b$one.delta^2/b$two.delta
	Fval <- ((rss.a - rss.b)/d1diff)/(rss.b/b$one.delta)
	p <- 1 - pf(Fval, df1, df2)
	structure(list(enp = c(a$enp, b$enp), rss = c(rss.a, rss.b), df1 = df1, df2 = df2,
		F = Fval, p.value = p), class = "anova.loess")
}

print.anova.loess <- function(x, ...)
{
	cat("Model 1: ENP", format(x$enp[1]), " RSS", format(signif(x$rss[1], 5)), "\n")
	cat("Model 2: ENP", format(x$enp[2]), " RSS", format(signif(x$rss[2], 5)), "\n")
	cat("F value", format(signif(x$F, 4)), "on", format(signif(x$df1, 4)), "and",
		format(signif(x$df2, 4)), "degrees of freedom; Pr(F) =", format(signif(x$p.value, 4)), "\n")
	invisible(x)
}

loess.smooth <- function(x, y, span = 2/3, degree = 1, family = "gaussian", evaluation = 50)
{
	ok <- !(is.na(x) | is.na(y))
	x <- as.double(x[ok])
	y <- as.double(y[ok])
	fit <- .loess.fit(y, matrix(x, ncol = 1), rep(1, length(y)), span, degree, F, F, F,
		match.arg(family, c("gaussian", "symmetric")),
		list(surface = "interpolate", statistics = "approximate", trace.hat = "approximate",
			cell = 0.2, iterations = 4))
	new.x <- seq(min(x), max(x), length = evaluation)
	list(x = new.x, y = predict.loess(fit, new.x))
}
