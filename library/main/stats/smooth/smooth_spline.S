# Cubic smoothing splines: smooth.spline fits one to weighted data with the
# smoothing parameter given, matched to degrees of freedom, or chosen by
# GCV or cross-validation, with its print and predict methods.

# The smoothing parameter s of the search maps to the penalty
# ratio * 256^(3s - 1), where the ratio balances the cross-products and the
# penalty of the basis.  s = -0.5 already interpolates on all knots and
# below it the system turns numerically singular; GCV and CV, which are
# drawn towards interpolation there and have spurious minima, search from
# s = 0 on; s = 1.5 is far past the straight line.
.smooth.spline.search <- list(lower = -0.5, criterion.lower = 0, upper = 1.5, tol = 1e-7)

smooth.spline <- function(x, y, w, df, spar, cv = F, all.knots = F, df.offset = 0, penalty = 1)
{
	call <- match.call()
	if(missing(y)) {
		xy <- .xy.from.one(x)
		x <- xy$x
		y <- xy$y
	}
	if(!is.numeric(x)) stop("x must be numeric")
	if(!is.numeric(y)) stop("y must be numeric")
	x <- as.double(x)
	y <- as.double(y)
	n <- length(x)
	if(length(y) != n) stop("x and y must have the same length")
	if(n == 0) stop("smooth.spline needs data: x is empty")
	if(any(!is.finite(x)) || any(!is.finite(y))) stop("missing or infinite values are not allowed in x or y")
	if(missing(w)) w <- rep(1, n)
	else {
		if(!is.numeric(w)) stop("w must be numeric")
		w <- as.double(w)
		if(length(w) != n) stop("w must have the same length as x")
		if(any(!is.finite(w)) || any(w < 0)) stop("w must be finite and not negative")
	}
	w <- as.double(w)
	if(!is.logical(cv) || length(cv) != 1 || is.na(cv)) stop("cv must be T or F")
	if(!is.logical(all.knots) || length(all.knots) != 1 || is.na(all.knots)) stop("all.knots must be T or F")
	df.offset <- as.double(df.offset)
	penalty <- as.double(penalty)
	if(length(df.offset) != 1 || !is.finite(df.offset)) stop("df.offset must be one number")
	if(length(penalty) != 1 || !is.finite(penalty)) stop("penalty must be one number")
	# Tied x become one point: the summed weight and the weighted mean of y
	# (the plain mean where all its weights are 0).
	ux <- sort(unique(x))
	nx <- length(ux)
	if(nx < 4) stop(paste("smooth.spline needs at least 4 distinct x values, not", nx))
	ix <- match(x, ux)
	sums <- function(v, n, nx, ix) .Fortran("pack", n, nx, ix, as.double(v), sums = double(nx + 1))$sums[1:nx]
	wbar <- sums(w, n, nx, ix)
	if(!any(wbar > 0)) stop("w must have some positive weight")
	yin <- ifelse(wbar > 0, sums(w * y, n, nx, ix)/ifelse(wbar > 0, wbar, 1),
		sums(y, n, nx, ix)/sums(rep(1, n), n, nx, ix))
	# Weights of mean 1 over the points that count: the criteria then see
	# the number of such points as the total weight.
	wbar <- wbar/mean(wbar[wbar > 0])
	r.ux <- ux[nx] - ux[1]
	xbar <- (ux - ux[1])/r.ux
	if(all.knots) knot <- c(rep(xbar[1], 3), xbar, rep(xbar[nx], 3))
	else {
		z <- .Fortran("sknotl", xbar, nx, knot = double(nx + 6), k = integer(1))
		knot <- z$knot[seq(length = z$k)]
	}
	nk <- length(knot) - 4
	given <- !missing(spar)
	if(given && !missing(df)) stop("give df or spar, not both")
	if(given) {
		spar <- as.double(spar)
		if(length(spar) != 1 || !is.finite(spar) || spar < 0) stop("spar must be one number not below 0")
		icrit <- if(cv) 2 else 1
		dofoff <- df.offset
	}
	else if(!missing(df)) {
		df <- as.double(df)
		if(length(df) != 1 || !is.finite(df) || df <= 1 || df > nx)
			stop(paste("df must be one number above 1 and at most", nx, "(the number of distinct x)"))
		icrit <- 3
		dofoff <- df
		spar <- as.double(0)
	}
	else {
		icrit <- if(cv) 2 else 1
		dofoff <- df.offset
		spar <- as.double(0)
	}
	search <- .smooth.spline.search
	lower <- if(icrit == 3) search$lower else search$criterion.lower
	ld4 <- 4
	ldnk <- 1
	z <- .Fortran("qsbart", as.double(penalty), as.double(dofoff), xbar, yin, wbar, nx, knot, nk,
		coef = double(nk), ty = double(nx), lev = double(nx), crit = double(1),
		as.integer(c(icrit, as.integer(given))), spar = spar,
		parms = as.double(c(lower, search$upper, search$tol, 0)), as.integer(0),
		double((9 + 2 * ld4 + ldnk) * nk), as.integer(ld4), as.integer(ldnk), info = integer(1))
	if(z$info != 0)
		stop(paste("the smoothing spline's system is not positive definite (minor ", z$info,
			"): the penalty is too small for these data", sep = ""))
	lev <- z$lev
	dof <- sum(lev)
	res <- wbar * (yin - z$ty)^2
	S <- sum(wbar)
	cv.crit <- if(cv) sum(res/(1 - lev)^2)/S
		else (sum(res)/S)/(1 - (df.offset + penalty * dof)/S)^2
	fit <- list(knot = knot, nk = nk, min = ux[1], range = r.ux, coef = z$coef)
	class(fit) <- "smooth.spline.fit"
	object <- list(x = ux, y = z$ty, w = wbar, yin = yin, lev = lev, cv.crit = cv.crit,
		pen.crit = sum(res), crit = z$crit, ratio = z$parms[4], df = dof, spar = z$spar, fit = fit, call = call)
	class(object) <- "smooth.spline"
	object
}

print.smooth.spline <- function(x, ...)
{
	if(!is.null(x$call)) {
		cat("Call:\n")
		print(x$call)
	}
	cat("\nSmoothing Parameter (Spar):", format(signif(x$spar, 6)), "\n")
	cat("Equivalent Degrees of Freedom (Df):", format(signif(x$df, 6)), "\n")
	cat("Penalized Criterion:", format(signif(x$pen.crit, 6)), "\n")
	cv <- !is.null(x$call$cv) && eval(x$call$cv)
	cat(if(cv) "CV:" else "GCV:", format(signif(x$cv.crit, 6)), "\n")
	invisible(x)
}

# Values or derivatives (deriv 0 to 3) of the fitted spline at x, by
# default the fitted points.  Past the ends the natural spline is linear.
predict.smooth.spline <- function(object, x, deriv = 0, ...)
{
	if(!inherits(object, "smooth.spline")) stop("object must be a smooth.spline fit")
	if(missing(x)) {
		if(deriv == 0) return(list(x = object$x, y = object$y))
		x <- object$x
	}
	if(!is.numeric(x)) stop("x must be numeric")
	if(length(deriv) != 1 || is.na(deriv) || !any(deriv == 0:3)) stop("deriv must be 0, 1, 2 or 3")
	deriv <- as.integer(deriv)
	fit <- object$fit
	xs <- as.double(x)
	y <- rep(NA, length(xs))
	u <- (xs - fit$min)/fit$range
	ok <- !is.na(u)
	value <- function(u, d, fit)
	{
		if(!length(u)) return(double(0))
		o <- order(u)
		v <- .C("spline_value", fit$knot, fit$coef, as.integer(fit$nk), as.integer(4), as.double(u[o]),
			as.integer(length(u)), as.integer(d), y = double(length(u)))$y
		v[o] <- v
		v
	}
	inside <- ok & u >= 0 & u <= 1
	y[inside] <- value(u[inside], deriv, fit)
	for(end in 0:1) {
		out <- ok & (if(end == 0) u < 0 else u > 1)
		if(any(out)) {
			e <- as.double(end)
			y[out] <- if(deriv == 0) value(e, 0, fit) + value(e, 1, fit) * (u[out] - e)
				else if(deriv == 1) value(e, 1, fit)
				else 0
		}
	}
	list(x = x, y = y/fit$range^deriv)
}
