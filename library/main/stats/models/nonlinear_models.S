# Nonlinear models: minimisation of a model's sum with ms(), nonlinear least
# squares with nls() and its predictions, and the generics coef, fitted,
# residuals (with their default methods) and predict.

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
	else if(code == 63) "the function could not be computed at the start"
	else if(code == 65) "the gradient could not be computed"
	else paste("minimiser error, code", code)
}

# The model frame of a fit is the frame of the function that calls this:
# the data's variables and the parameters are bound there.
.nl.bind <- function(data, start, frame)
{
	if(!is.null(data)) {
		vars <- names(data)
		for(i in seq(along = vars))
			assign(vars[i], data[[i]], frame = frame)
	}
	pars <- names(start)
	if(length(pars) == 0 || any(pars == ""))
		.caller.stop("start must be a list of named parameter values")
	for(i in seq(along = pars)) {
		v <- start[[i]]
		if(!is.numeric(v) || !length(v) || any(is.na(v)) || any(abs(v) == Inf))
			.caller.stop(paste("the starting value of", pars[i], "must be finite numbers, not",
				paste(format(v), collapse = " ")))
		assign(pars[i], as.double(v), frame = frame)
	}
	assign(".parameters", pars, frame = frame)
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

# nls(): nonlinear least squares.  A two-sided formula response ~ model
# fits the residuals response - model; a one-sided ~ model takes the
# model's values as the residuals.  A "gradient" attribute of the model
# (the derivatives of the fitted values) replaces the differences.
.nls.resid <- function(response, fitted)
{
	r <- as.vector(response) - as.vector(fitted)
	g <- attr(fitted, "gradient")
	if(!is.null(g)) attr(r, "gradient") <- g
	r
}

.nls.messages <- c("step factor reduced below minimum",
	"maximum number of iterations exceeded", "singular gradient matrix",
	"failure applying the model matrix", "singular projected gradient matrix")

nls.control <- function(maxiter = 50, tolerance = 0.001, minscale = 1/1024)
list(maxiter = maxiter, tolerance = tolerance, minscale = minscale)

nls <- function(formula, data = NULL, start, algorithm = "default", trace = F,
	control = nls.control())
{
	.frame <- sys.nframe()
	if(missing(start)) stop("start must give starting values of the parameters")
	if(!is.list(start) || !length(start) || is.null(names(start)) || any(names(start) == ""))
		stop("start must be a list of named starting values")
	for(.s in names(start)) {
		.v <- start[[.s]]
		if(!is.numeric(.v) || !length(.v) || any(is.na(.v)) || any(abs(.v) == Inf))
			stop(paste("the starting value of", .s, "must be finite numbers, not",
				paste(format(.v), collapse = " ")))
	}
	.pars <- .nl.bind(data, start, .frame)
	.method <- match(algorithm, c("default", "plinear"), 0) - 1
	if(.method < 0) stop(paste("unknown algorithm", algorithm))
	# The partially linear method fits the response by the columns of the
	# model's matrix, whose coefficients are solved for at every step.
	if(.method == 1) {
		if(length(formula) != 3)
			stop("the plinear algorithm needs a formula response ~ model matrix")
		.y <- as.double(eval(formula[[2]]))
		.model <- call("~", formula[[3]])
	}
	else if(length(formula) == 3)
		.model <- call("~", call(".nls.resid", formula[[2]], formula[[3]]))
	else .model <- formula
	class(.model) <- "formula"
	.setup <- .C("setup_nonlin", result = integer(5), list(.model), as.integer(.frame))$result
	.p <- .setup[1]
	.n <- .setup[2 + 1]
	.level <- .setup[2]
	.L <- 0
	if(.method == 1) {
		.L <- .n %/% length(.y)
		if(.L < 1 || .L * length(.y) != .n)
			stop(paste("the model matrix has", .n, "elements for", length(.y),
				"responses"))
		.n <- length(.y)
	}
	if(is.logical(trace)) .tracer <- if(trace) "trace.nls" else NULL
	else .tracer <- trace
	.ctl <- nls.control()
	if(!is.null(control$maxiter)) .ctl$maxiter <- control$maxiter
	if(!is.null(control$tolerance)) .ctl$tolerance <- control$tolerance
	if(!is.null(control$minscale)) .ctl$minscale <- control$minscale
	.x <- as.double(unlist(start))
	if(.method == 1) .extra <- c(.y, double(.n * (.p + .L)))
	else .extra <- double(.n * (.p + 1))
	.z <- .C("do_nls", parameters = c(.x, double(.L)), dims = as.integer(c(.p, .level > 0, .n, .L)),
		control = as.double(c(.method, .ctl$maxiter, .ctl$minscale, .ctl$tolerance, 0)),
		extra = .extra, list(.tracer))
	.status <- .z$control[5]
	if(.status != 0) stop(.nls.messages[.status])
	.x <- .z$parameters
	if(.L > 0) .pars <- c(.pars, if(.L == 1) ".lin" else paste(".lin", 1:.L, sep = ""))
	names(.x) <- .pars
	.r <- .z$extra[1:.n]
	.J <- matrix(.z$extra[.n + 1:(.n * (.p + .L))], .n, .p + .L)
	fit <- list(parameters = .x, residuals = .r, gradient = .J,
		RSS = sum(.r^2), df = c(.p + .L, .n - .p - .L), formula = formula)
	if(.L > 0) {
		fit$fitted.values <- .y - .r
		fit$linear <- .x[.p + 1:.L]
	}
	else if(length(formula) == 3) fit$fitted.values <- as.vector(eval(formula[[3]]))
	class(fit) <- "nls"
	fit
}

predict <- function(object, ...)
UseMethod("predict")

# The model evaluated at the fitted parameters over the variables of
# newdata (a list or data frame); without newdata, the fitted values.
predict.nls <- function(object, newdata, ...)
{
	if(missing(newdata)) return(fitted(object))
	.x <- object$parameters
	.nonlinear <- seq(length = length(.x) - length(object$linear))
	.nl.bind(newdata, as.list(.x[.nonlinear]), sys.nframe())
	.value <- eval(object$formula[[length(object$formula)]])
	if(!is.null(object$linear)) .value <- .value %*% object$linear
	as.vector(.value)
}

trace.nls <- function(inner.outer, iteration, step.factor, conv.criterion,
	objective, parameters, increment)
{
	if(inner.outer == 1)
		cat(format(objective), ":", format(parameters), "\n")
	invisible(NULL)
}

coef.nls <- function(object, ...)
object$parameters

print.nls <- function(x, ...)
{
	cat("Residual sum of squares :", format(x$RSS), "\n")
	cat("parameters:\n")
	print(x$parameters)
	cat("formula: ")
	print(x$formula)
	cat(x$df[1] + x$df[2], "observations\n")
	invisible(x)
}

summary.nls <- function(object, ...)
{
	p <- object$df[1]
	rdf <- object$df[2]
	J <- object$gradient
	a <- matrix(0, p, p)
	for(i in 1:p) for(j in 1:p) a[i, j] <- sum(J[, i] * J[, j])
	z <- .Fortran("dpofa", a = as.double(a), as.integer(p), as.integer(p), info = 0:0)
	if(z$info != 0) stop("singular gradient matrix at the solution")
	z <- .Fortran("dpodi", a = z$a, as.integer(p), as.integer(p), double(2), 1:1)
	inv <- matrix(z$a, p, p)
	for(i in 1:p) for(j in 1:p) if(i > j) inv[i, j] <- inv[j, i]
	sigma <- sqrt(object$RSS / rdf)
	se <- sqrt(diag(inv)) * sigma
	est <- object$parameters
	tab <- cbind(Value = est, "Std. Error" = se, "t value" = est / se)
	dimnames(tab)[[1]] <- names(est)
	ans <- list(formula = object$formula, parameters = tab, sigma = sigma, df = object$df,
		cov.unscaled = inv)
	class(ans) <- "summary.nls"
	ans
}

print.summary.nls <- function(x, ...)
{
	cat("\nFormula: ")
	print(x$formula)
	cat("\nParameters:\n")
	print(x$parameters)
	cat("\nResidual standard error:", format(x$sigma), "on", x$df[2],
		"degrees of freedom\n")
	invisible(x)
}
