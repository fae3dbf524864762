# Minimisation subject to simple bounds.  The compiled minimisers work by
# reverse communication: each call names what it needs at which point, the
# S code here evaluates the user's functions there and calls again with the
# same work arrays.

# One numeric vector of length n from a user's function, or an error
# naming the function, the point and what came back.  The checks here and
# below report as the minimiser the user called.
.bounded.value <- function(value, n, what, x)
{
	if(!(mode(value) == "numeric" || is.logical(value)) || length(value) != n)
		.caller.stop(paste("the", what, "at x = (", paste(format(x), collapse = ", "),
			") has length", length(value), "and mode", mode(value),
			paste("(", n, " number", if(n > 1) "s", " needed)", sep = "")))
	as.double(value)
}

# The Hessian at x packed as its lower triangle by rows, from an n by n
# matrix or from that packed vector itself.
.bounded.hessian <- function(value, n, x)
{
	if(length(dim(value)) == 2 && all(dim(value) == n))
		value <- value[row(value) <= col(value)]
	.bounded.value(value, (n * (n + 1)) %/% 2, "hessian", x)
}

# A bound argument spread over the n variables: length 1 or n.  Infinite
# bounds become the largest double, which the compiled code can compare.
.bounded.spread <- function(value, n, what)
{
	if(mode(value) != "numeric" || (length(value) != 1 && length(value) != n) ||
		any(is.na(value)))
		.caller.stop(paste(what, "must be numeric of length 1 or", n))
	value <- rep(as.double(value), length = n)
	big <- 1.7976931348623157e308
	value[value == Inf] <- big
	value[value == -Inf] <- -big
	value
}

# The start checked, and the bounds (pairs lower, upper per variable) and
# the scale vector spread over its variables.
.bounded.box <- function(start, lower, upper, scale)
{
	if(mode(start) != "numeric" || length(start) < 1 || any(is.na(start)))
		.caller.stop("start must be a numeric vector without missing values")
	n <- length(start)
	lower <- .bounded.spread(lower, n, "lower")
	upper <- .bounded.spread(upper, n, "upper")
	d <- .bounded.spread(scale, n, "scale")
	if(any(d <= 0)) .caller.stop("scale must be positive")
	list(b = as.double(rbind(lower, upper)), d = d)
}

# The limits and tolerances of a control list written into the work arrays.
.bounded.control <- function(control, iv, v)
{
	if(!is.null(control)) {
		if(!is.null(control$eval.max)) iv[17] <- as.integer(control$eval.max)
		if(!is.null(control$iter.max)) iv[18] <- as.integer(control$iter.max)
		if(!is.null(control$abs.tol)) v[31] <- as.double(control$abs.tol)
		if(!is.null(control$rel.tol)) v[32] <- as.double(control$rel.tol)
		if(!is.null(control$x.tol)) v[33] <- as.double(control$x.tol)
		if(!is.null(control$step.min)) v[34] <- as.double(control$step.min)
	}
	list(iv = iv, v = v)
}

nlminb <- function(start, objective, gradient = NULL, hessian = NULL, scale = 1,
	control = NULL, lower = -Inf, upper = Inf, ...)
{
	if(!is.null(hessian) && is.null(gradient))
		stop("nlminb: a hessian needs a gradient")
	n <- as.integer(length(start))
	z <- .bounded.box(start, lower, upper, scale)
	b <- z$b
	d <- z$d
	liv <- 59 + 3 * n
	lv <- 85 + (n * (n + 27)) %/% 2
	z <- .Fortran("divset", 2:2, iv = integer(liv), as.integer(liv), as.integer(lv),
		v = double(lv))
	z <- .bounded.control(control, z$iv, z$v)
	iv <- z$iv
	v <- z$v
	x <- as.double(start)
	fx <- 0
	g <- double(n)
	lh <- (n * (n + 1)) %/% 2
	h <- double(lh)
	grad <- !is.null(gradient)
	started <- F
	repeat {
		if(!is.null(hessian)) {
			z <- .Fortran("mnb2", n, x = x, d = d, b, fx, g, as.integer(lh),
				h = h, as.integer(liv), iv = iv, as.integer(lv), v = v)
			h <- z$h
		}
		else if(grad)
			z <- .Fortran("mnb1", n, x = x, d = d, b, fx, g, as.integer(liv),
				iv = iv, as.integer(lv), v = v)
		else z <- .Fortran("mnb0", n, x = x, d = d, b, fx = fx, as.integer(liv),
				iv = iv, as.integer(lv), v = v)
		x <- z$x
		d <- z$d
		iv <- z$iv
		v <- z$v
		code <- iv[1]
		# An objective without a lower bound drives the steps until the
		# driver's own numbers overflow: said in the caller's terms.
		if(started && (any(is.na(v)) || any(is.na(x))))
			stop(paste("nlminb: the objective seems to be unbounded below (value ", format(fx),
				" at x = (", .point(x), "))", sep = ""))
		if(code == 1 || (code == 2 && !grad)) {
			fx <- .bounded.value(objective(x, ...), 1, "objective", x)
			# Later points may fail (the step is shortened); the start
			# must not, or the result would look like a minimum.
			if((is.na(fx) || abs(fx) == Inf) && !started)
				stop(paste("the objective value at x = (", .point(x), ") is ", format(fx),
					sep = ""))
			started <- T
			if(fx == -Inf || (!is.na(fx) && fx < -.Machine$double.xmax / 4))
				stop(paste("nlminb: the objective seems to be unbounded below (value ", format(fx),
					" at x = (", .point(x), "))", sep = ""))
			if(is.na(fx) || abs(fx) == Inf) {
				iv[2] <- 1
				fx <- 0
			}
		}
		else if(code == 2) {
			g <- .bounded.value(gradient(x, ...), n, "gradient", x)
			if(!is.null(hessian)) h <- .bounded.hessian(hessian(x, ...), n, x)
			if(any(is.na(g) | abs(g) == Inf) || any(is.na(h) | abs(h) == Inf)) {
				iv[2] <- 1
				g <- double(n)
				h <- double(lh)
			}
		}
		else break
	}
	if(code == 82) stop("nlminb: some lower bound exceeds its upper bound")
	names(x) <- names(start)
	list(parameters = x, objective = v[10], message = .port.status(code),
		grad.norm = v[1], iterations = iv[31], f.evaluations = iv[6],
		g.evaluations = iv[30], scale = d)
}

# Nonlinear least squares subject to simple bounds: minimises the sum of
# squares of the nres residuals.  Without a jacobian the compiled layer forms
# one by differences inside the box, asking for one residual vector per
# free parameter.
nlregb <- function(nres, start, residuals, jacobian = NULL, scale = 1, control = NULL,
	lower = -Inf, upper = Inf, ...)
{
	if(mode(nres) != "numeric" || length(nres) != 1 || is.na(nres) || nres < 1 ||
		nres != round(nres))
		stop("nres must be one positive whole number")
	n <- as.integer(nres)
	p <- as.integer(length(start))
	z <- .bounded.box(start, lower, upper, scale)
	b <- z$b
	d <- z$d
	liv <- 82 + 4 * p
	lv <- 105 + p * (2 * p + 20)
	z <- .Fortran("divset", 1:1, iv = integer(liv), as.integer(liv), as.integer(lv),
		v = double(lv))
	z <- .bounded.control(control, z$iv, z$v)
	iv <- z$iv
	v <- z$v
	# The scale vector given by the user is kept; otherwise the driver's own.
	if(!missing(scale)) v[38] <- -1
	x <- as.double(start)
	r <- double(n)
	jac <- double(n * p)
	rdiag <- double(n)
	col <- 0:0
	grad <- !is.null(jacobian)
	good <- function(value) !any(is.na(value) | abs(value) == Inf)
	repeat {
		if(grad)
			z <- .Fortran("n2b1", p, x = x, d = d, b, n, r = r, jac = jac,
				rdiag = rdiag, as.integer(liv), iv = iv, as.integer(lv), v = v)
		else z <- .Fortran("n2b0", p, x = x, d = d, b, n, r = r, jac = jac,
				rdiag = rdiag, as.integer(liv), iv = iv, as.integer(lv), v = v,
				col = col)
		x <- z$x
		d <- z$d
		r <- z$r
		jac <- z$jac
		rdiag <- z$rdiag
		iv <- z$iv
		v <- z$v
		code <- iv[1]
		if(code >= 3) break
		if(!grad && code == 2) {
			k <- z$col
			value <- .bounded.value(residuals(x, ...), n, "residuals", x)
			if(good(value)) jac[(k - 1) * n + 1:n] <- value
			else iv[2] <- 1
			next
		}
		if(code == 1 || code == -1 || code == -2) {
			value <- .bounded.value(residuals(x, ...), n, "residuals", x)
			if(!good(value)) {
				iv[2] <- 1
				next
			}
			r <- value
		}
		if(code != 1) {
			# -2 asks for the jacobian at the previous iterate.
			at <- if(code == -2) v[iv[43] + 0:(p - 1)] else x
			value <- jacobian(at, ...)
			value <- .bounded.value(value, n * p, "jacobian", at)
			if(good(value)) jac <- value
			else iv[2] <- 1
		}
	}
	if(code == 82) stop("nlregb: some lower bound exceeds its upper bound")
	names(x) <- names(start)
	# The driver rotates r in place: the sum of squares comes from f, which
	# a start whose residuals could not be computed never set.
	list(parameters = x, objective = if(code == 63) as.double(NA) else 2 * v[10],
		message = .port.status(code),
		grad.norm = v[1], iterations = iv[31], f.evaluations = iv[6],
		g.evaluations = iv[30], scale = d)
}
