# Zero finding, one-dimensional minimisation and adaptive integration.  The
# compiled searches work by reverse communication: each call names the next
# point, the S code here evaluates the user's function there and calls
# again.  A zero or minimum search keeps its state in a process-wide cell,
# which is saved before and restored after every evaluation, so that the
# function may run a search of the same kind itself; integrate keeps all
# of its search in its own vectors (see integrate).

.oned.eps <- 2.220446049250313e-16

# Saves (dir 0) or restores (dir 1) the cell of a search; size doubles.
.search.state <- function(routine, size, s = double(size), dir = 0)
{
	z <- .Fortran(routine, s = as.double(s), n = as.integer(size), as.integer(dir))
	if(z$n != size)
		stop(paste("the state of", routine, "needs", - z$n, "doubles, not", size))
	z$s
}

# A single finite function value at x, or an error naming the point (and
# the search the user called).
.oned.value <- function(fx, x)
{
	if(length(fx) == 1 && is.na(fx))
		.caller.stop(paste("the function value at x =", format(x), "is NA"))
	if(!is.numeric(fx) || length(fx) != 1)
		.caller.stop(paste("the function value at x =", format(x), "has length",
			length(fx), "and mode", mode(fx), "(one number needed)"))
	if(abs(fx) == Inf)
		.caller.stop(paste("the function value at x =", format(x), "is", format(fx)))
	as.double(fx)
}

.oned.interval <- function(lower, upper)
{
	if(!is.numeric(lower) || !is.numeric(upper) || length(lower) != 1 ||
		length(upper) != 1 || is.na(lower) || is.na(upper) ||
		abs(lower) == Inf || abs(upper) == Inf || lower >= upper)
		.caller.stop("the interval must be two finite numbers, lower < upper")
}

uniroot <- function(f, interval, lower = min(interval), upper = max(interval),
	tol = 0.0001220703125, maxiter = 1000, ...)
{
	.oned.interval(lower, upper)
	tol <- .number.argument(tol, "tol")
	maxiter <- .number.argument(maxiter, "maxiter")
	flower <- .oned.value(f(lower, ...), lower)
	fupper <- .oned.value(f(upper, ...), upper)
	if(flower * fupper > 0)
		stop("zero - (*f) (a) and (*f) (b) are not of opposite sign")
	z <- .Fortran("root1d", w = as.double(c(lower, flower, upper, fupper, tol,
		.oned.eps)), flag = as.integer(0))
	iter <- 0
	while(z$flag == 1) {
		if(iter >= maxiter) {
			warning(paste("uniroot: no convergence in", maxiter, "iterations"))
			break
		}
		iter <- iter + 1
		w <- z$w
		state <- .search.state("root1d_state", 10)
		w[2] <- .oned.value(f(w[1], ...), w[1])
		.search.state("root1d_state", 10, state, 1)
		z <- .Fortran("root1d", w = w, flag = as.integer(1))
	}
	list(root = z$w[1], f.root = z$w[2], iter = iter)
}

optimize <- function(f, interval, lower = min(interval), upper = max(interval),
	maximum = F, tol = 0.0001220703125, ...)
{
	.oned.interval(lower, upper)
	tol <- .number.argument(tol, "tol")
	sgn <- if(.flag.argument(maximum, "maximum")) -1 else 1
	x <- lower + 0.3819660112501051 * (upper - lower)
	fx <- sgn * .oned.value(f(x, ...), x)
	z <- .Fortran("fmin1d", w = as.double(c(lower, upper, x, fx, tol,
		sqrt(.oned.eps))), flag = as.integer(0))
	while(z$flag == 1) {
		w <- z$w
		state <- .search.state("fmin1d_state", 14)
		w[2] <- sgn * .oned.value(f(w[1], ...), w[1])
		.search.state("fmin1d_state", 14, state, 1)
		z <- .Fortran("fmin1d", w = w, flag = as.integer(1))
	}
	if(maximum) list(maximum = z$w[1], objective = - z$w[2])
	else list(minimum = z$w[1], objective = z$w[2])
}

# Adaptive integration: the first call of the compiled entry checks the
# limits and the tolerances and names the first abscissae, and every later
# one takes the integrand's values there, runs a round of the rule and the
# search (a finite range, or a range folded onto (0, 1] through
# x = (1 - t)/t) and names the next ones, until the search ends and the
# entry gives the result as the one element of a list.  The whole search is
# in the state z (a list of the double and integer state of qround and the
# abscissae) passed round the loop, so the integrand may integrate too.
# Arguments that are no plain numbers (the entry gives NULL), and values
# that are no plain numbers one for each abscissa (the state with the
# values as a fourth element), are looked at here; a fault comes back as
# four doubles, its code and the numbers its message shows.  The loop looks
# only at the lengths of plain lists: a function of the result would look
# for its methods for class "integrate".
.integrate.messages <- c("OK", "maximum number of subdivisions reached",
	"roundoff error was detected", "extremely bad integrand behaviour",
	"roundoff error is detected in the extrapolation table",
	"the integral is probably divergent")

.integrate.faults <- c("the limits of integration must be two numbers",
	"subdivisions must be a positive number", "rel.tol and abs.tol must be numbers")

# The first state from arguments that are no plain numbers, or the code of
# what is wrong with them.
.integrate.start <- function(lower, upper, subdivisions, rel.tol, abs.tol)
{
	if(!is.numeric(lower) || !is.numeric(upper) || length(lower) != 1 || length(upper) != 1)
		return(c(10, 0, 0, 0))
	limit <- as.integer(subdivisions)
	if(length(limit) != 1) return(c(11, 0, 0, 0))
	if(length(rel.tol) != 1 || length(abs.tol) != 1) return(c(12, 0, 0, 0))
	.Internal(integrate(as.double(lower), as.double(upper), limit, as.double(rel.tol),
		as.double(abs.tol)), "S_integrate", T, 0)
}

# The round of state z (the values, no plain numbers, in z[[4]]) with the
# values as doubles (logical ones are the numbers 0 and 1), or the fault of
# values that are not one number for each abscissa; a fault the round gave
# stays.  As many values of another kind are told by their mode.
.integrate.values <- function(z)
{
	if(!is.list(z)) return(z)
	x <- z[[3]]
	fx <- z[[4]]
	if(is.logical(fx) && length(dim(fx)) == 0) fx <- as.double(fx)
	if(length(fx) != length(x))
		return(c(30, length(x), x[1], length(fx)))
	if(!is.numeric(fx))
		.caller.stop(paste("the integrand at ", length(x), " points from x = ", format(x[1]),
			" gave ", if(length(dim(fx))) "a matrix" else paste("values of mode", mode(fx)),
			", not a vector of numbers", sep = ""))
	.Internal(integrate(z[1:3], as.double(fx)), "S_integrate", T, 1)
}

# The message of a fault: its code, then the numbers the message shows.
.integrate.fault <- function(z)
{
	code <- z[1]
	if(code < 20) .integrate.faults[code - 9]
	else if(code == 20) paste("the integrand at x =", format(z[2]), "is", format(z[3]))
	else if(code == 21) paste("the integrand folded onto (0, 1] at t =", format(z[2]), "is", format(z[3]))
	else paste("the integrand at", z[2], "points from x =", format(z[3]), "gave", z[4], "values")
}

integrate <- function(f, lower, upper, subdivisions = 100, rel.tol = 0.0001220703125,
	abs.tol = rel.tol, ...)
{
	z <- .Internal(integrate(lower, upper, subdivisions, rel.tol, abs.tol), "S_integrate", T, 0)
	if(length(z) == 0) z <- .integrate.start(lower, upper, subdivisions, rel.tol, abs.tol)
	while(length(z) == 3) {
		z <- .Internal(integrate(z, f(z[[3]], ...)), "S_integrate", T, 1)
		if(length(z) == 4) z <- .integrate.values(z)
	}
	if(length(z) != 1) stop(.integrate.fault(z))
	z[[1]]
}

print.integrate <- function(x, ...)
{
	cat(format(x$integral), "with absolute error <", format(signif(x$abs.error, 2)), "\n")
	if(x$code != 0) cat("message:", x$message, "\n")
	invisible(x)
}

# The second minimiser: nlmin drives the function-only driver "sumsnr"
# (difference gradients) by reverse communication; all of its state is in
# the vectors passed round the loop, so f may run nlmin itself.
.nlmin.messages <- c("x-convergence", "relative function convergence",
	"x- and relative function convergence", "absolute function convergence",
	"singular convergence", "false convergence", "function evaluation limit",
	"iteration limit", "stopx", "", "bad starting point",
	"bad parameters to assess", "g could not be computed")

.point <- function(x) paste(format(x), collapse = ", ")

nlmin <- function(f, x, d = rep(1, length(x)), print.level = 1, max.fcal = 200,
	max.iter = 150, ...)
{
	n <- length(x)
	if(n < 1 || !is.numeric(x) || any(is.na(x)) || any(abs(x) == Inf))
		stop("x must be a vector of finite numbers")
	if(!is.numeric(d) || length(d) != n || any(is.na(d)))
		stop(paste("d must be", n, "numbers"))
	z <- .Fortran("dfaltu", iv = integer(39), v = double(67 + (n * (n + 19)) %/% 2))
	iv <- z$iv
	iv[17] <- as.integer(max.fcal)
	iv[18] <- as.integer(max.iter)
	if(print.level == 0) iv[21] <- as.integer(0)
	else iv[19] <- as.integer(print.level)
	z <- list(d = as.double(d), x = as.double(x), fx = 0, iv = iv, v = z$v,
		rc = integer(5), w = double(6))
	repeat {
		z <- .Fortran("sumsnr", n = as.integer(n), d = z$d, x = z$x, fx = z$fx,
			iv = z$iv, v = z$v, rc = z$rc, w = z$w)
		if(z$rc[1] == 0) break
		fx <- f(z$x, ...)
		if((mode(fx) != "numeric" || length(fx) != 1) && !(length(fx) == 1 && is.na(fx)))
			stop(paste("the function value at x = (", .point(z$x), ") has length ",
				length(fx), " and mode ", mode(fx), " (one number needed)", sep = ""))
		if(is.na(fx) || abs(fx) == Inf)
			stop(paste("the function value at x = (", .point(z$x), ") is ", format(fx),
				sep = ""))
		z$fx <- as.double(fx)
	}
	code <- z$iv[1]
	message <- if(code >= 3 && code <= 15) .nlmin.messages[code - 2]
		else paste("invalid parameters (code ", code, ")", sep = "")
	list(x = z$x, converged = code >= 3 && code <= 6, conv.type = message)
}

# The Adams solver: ivp.ab integrates y' = deriv(t, y, ...) from times[1]
# through the output points times[-1], driving "ivpab" by reverse
# communication.  The solver's process-wide record is saved around every
# evaluation of deriv, so that deriv may solve a problem of its own.
.ivp.size <- 60

ivp.ab <- function(init, times, deriv, tolerance = 1e-06, abs.tol = tolerance,
	max.eval = 5000, ...)
{
	neq <- length(init)
	if(neq < 1 || !is.numeric(init) || any(is.na(init)))
		stop("init must be a vector of numbers")
	if(!is.numeric(times) || length(times) < 2 || any(is.na(times)) ||
		any(abs(times) == Inf))
		stop("times must hold the starting point and at least one output point, all finite")
	if(!is.numeric(max.eval) || length(max.eval) != 1 || is.na(max.eval) || max.eval < 10)
		stop("max.eval must be a number of evaluations, at least 10")
	out <- matrix(0, length(times), neq)
	out[1, ] <- init
	z <- list(t = as.double(times[1]), y = as.double(init),
		reltol = rep(as.double(tolerance), length = neq),
		abstol = rep(as.double(abs.tol), length = neq),
		work = c(2.220446049250313e-16, 1e+300, double(93 + 20 * neq)),
		iwork = as.integer(c(0, 1, rep(0, 14))), ycomm = double(neq))
	raised <- F
	for(i in 2:length(times)) {
		status <- as.integer(max.eval)
		repeat {
			z <- .Fortran("ivpab", neq = as.integer(neq), t = z$t, y = z$y,
				reltol = z$reltol, abstol = z$abstol, status = status, work = z$work,
				iwork = z$iwork, tcomm = as.double(times[i]), ycomm = z$ycomm)
			status <- z$status
			if(status == -2) {
				raised <- T
				status <- as.integer(max.eval)
				z$iwork[3] <- as.integer(z$iwork[14] != 0)
				next
			}
			if(status != 0) break
			state <- .search.state("ivpab_state", .ivp.size)
			tc <- z$tcomm
			fv <- deriv(tc, z$ycomm, ...)
			.search.state("ivpab_state", .ivp.size, state, 1)
			if(length(fv) != neq || (mode(fv) != "numeric" && !all(is.na(fv))))
				stop(paste("the derivative at t = ", format(tc), ", y = (", .point(z$ycomm),
					") has length ", length(fv), " and mode ", mode(fv), " (", neq,
					" numbers needed)", sep = ""))
			if(any(is.na(fv) | abs(fv) == Inf))
				stop(paste("the derivative at t = ", format(tc), ", y = (", .point(z$ycomm),
					") is (", .point(fv), ")", sep = ""))
			z$ycomm <- as.double(fv)
			status <- as.integer(0)
		}
		if(status > 3 || status == 1)
			stop(paste("the solver made no progress at t =", format(z$t)))
		if(status == -1)
			stop(paste("the budget of", max.eval, "evaluations was spent at t =", format(z$t)))
		if(status == -4)
			stop(paste("the budget of", max.eval, "evaluations was spent at t =", format(z$t),
				"(the problem looks stiff)"))
		if(status == -3)
			stop(paste("an error weight is not positive at t =", format(z$t)))
		if(status == -5)
			stop("invalid input to the initial-value solver")
		out[i, ] <- z$y
		z$iwork[3] <- as.integer(1)
	}
	if(raised) warning("the tolerances were too small for the solver and have been raised")
	dimnames(out) <- list(NULL, paste("y", 1:neq, sep = ""))
	cbind(time = times, out)
}
