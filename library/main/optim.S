# Nonlinear models: minimisation of a model's sum with ms(), and the
# generics coef, fitted and residuals with their default methods.

"~" <- function(...)
{
	f <- sys.call()
	class(f) <- "formula"
	f
}

coef <- function(object, ...)
UseMethod("coef")

coef.default <- function(object, ...)
object$coefficients

fitted <- function(object, ...)
UseMethod("fitted")

fitted.default <- function(object, ...)
object$fitted.values

residuals <- function(object, ...)
UseMethod("residuals")

residuals.default <- function(object, ...)
object$residuals

# The PORT status codes of a finished minimisation.
.port.status <- function(code)
{
	texts <- c("X convergence", "relative function convergence",
		"both X and relative function convergence",
		"absolute function convergence", "singular convergence",
		"false convergence", "function evaluation limit reached",
		"iteration limit reached")
	if(code >= 3 && code <= 10) texts[code - 2]
	else paste("minimiser error, code", code)
}

# The model frame of a fit is the frame of the function that calls this:
# the data's variables and the parameters are bound there.
.nl.bind <- function(data, start, frame)
{
	# assign() makes the top-level value invisible: keep what it was.
	auto <- !exists(".Auto.print", frame = 1) || get(".Auto.print", frame = 1)
	if(!is.null(data)) {
		vars <- names(data)
		for(i in seq(along = vars))
			assign(vars[i], data[[i]], frame = frame)
	}
	pars <- names(start)
	if(length(pars) == 0 || any(pars == ""))
		stop("start must be a list of named parameter values")
	for(i in seq(along = pars))
		assign(pars[i], as.double(start[[i]]), frame = frame)
	assign(".parameters", pars, frame = frame)
	.Internal(assign(".Auto.print", auto, 1), "S_assign", T, 0)
	pars
}

trace.ms <- function(summary, x, g, d, iv, v)
{
	cat("Iteration:", summary[1], ", ", summary[2], "function calls, F=",
		format(summary[3]), "\n")
	cat("Parameters:\n")
	print(x)
	invisible(NULL)
}

ms <- function(formula, data = NULL, start, trace = F, control = NULL)
{
	.frame <- sys.nframe()
	.pars <- .nl.bind(data, start, .frame)
	.setup <- .C("setup_min", result = integer(5), list(formula),
		as.integer(trace != F), "trace.ms", as.integer(.frame))$result
	.p <- .setup[1]
	.level <- .setup[2]
	.n <- .setup[3]
	.lv <- switch(.level + 1, ((.p + 17) * .p) %/% 2 + 78, ((.p + 15) * .p) %/% 2 + 78,
		(.p + 12) * .p + 78)
	.iv <- integer(60)
	.v <- double(.lv)
	.z <- .Fortran("divset", 2:2, iv = .iv, 60:60, as.integer(.lv), v = .v)
	.iv <- .z$iv
	.v <- .z$v
	if(length(.iv) < 60 || length(.v) < .lv)
		stop(paste("work arrays too short: iv needs 60, v", .lv, "elements"))
	if(!is.null(control)) {
		if(!is.null(control$maxiter)) .iv[18] <- as.integer(control$maxiter)
		if(!is.null(control$eval.max)) .iv[17] <- as.integer(control$eval.max)
		if(!is.null(control$rel.tolerance)) .v[32] <- control$rel.tolerance
		if(!is.null(control$x.tolerance)) .v[33] <- control$x.tolerance
	}
	.x <- as.double(unlist(start))
	.d <- rep(1., .p)
	storage.mode(.d) <- "double"
	if(.level == 0)
		.z <- .C("do_minf", x = .x, as.integer(.p), .d, f = double(1),
			values = double(.n), iv = .iv, .v)
	else if(.level == 1)
		.z <- .C("do_ming", x = .x, as.integer(.p), .d, f = double(1),
			g = double(.p), values = double(.n), gradient = double(.n * .p),
			iv = .iv, .v)
	else .z <- .C("do_minh", x = .x, as.integer(.p), .d, f = double(1),
			g = double(.p), h = double(.p * .p), values = double(.n),
			gradient = double(.n * .p), hessian = double(.n * .p * .p),
			iv = .iv, .v)
	.x <- .z$x
	names(.x) <- .pars
	fit <- list(value = .z$f, parameters = .x, pieces = .z$values,
		flags = .z$iv[1], iterations = .z$iv[31],
		evaluations = c("function" = .z$iv[6], gradient = .z$iv[30]),
		message = .port.status(.z$iv[1]), formula = formula)
	if(.level >= 1) {
		g <- .z$g
		names(g) <- .pars
		fit$gradient <- g
	}
	class(fit) <- "ms"
	fit
}

coef.ms <- function(object, ...)
object$parameters

print.ms <- function(x, ...)
{
	cat("value:", format(x$value), "\n")
	cat("parameters:\n")
	print(x$parameters)
	cat("formula: ")
	print(x$formula)
	cat(length(x$pieces), "observations\n")
	cat("Convergence:", x$message, "\n")
	invisible(x)
}

summary.ms <- function(object, ...)
{
	class(object) <- c("summary.ms", "ms")
	object
}

print.summary.ms <- function(x, ...)
{
	cat("Final value:", format(x$value), "\n")
	cat("Solution:\n")
	tab <- cbind(Par. = x$parameters)
	if(!is.null(x$gradient)) tab <- cbind(tab, Grad. = x$gradient)
	print(tab)
	cat("Convergence:", x$message, "\n")
	cat("Iterations:", x$iterations, " function evaluations:",
		x$evaluations[1], "\n")
	invisible(x)
}
