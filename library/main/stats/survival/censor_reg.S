# Censored and truncated data: the censor response (lower end, upper end and
# the library's observation code: 1 exact, 2 right-, 3 left-, 4 interval-
# censored), the location-scale regression censorReg by maximum likelihood
# over the compiled fit, its methods, and the standard families.

censor <- function(time, time2, status, type)
{
	if(missing(time) || !is.numeric(time)) stop("time must be numeric")
	if(missing(type)) type <- "right"
	if(!is.character(type) || length(type) != 1 || is.na(match(type, c("right", "left", "interval", "exact"))))
		stop(paste("Invalid censoring type", type))
	time <- as.double(time)
	n <- length(time)
	if(type == "interval") {
		if(missing(time2)) stop("An interval needs time2, its upper end")
		upper <- as.double(time2)
		if(length(upper) != n) stop("time and time2 must have the same length")
		lower <- time
		code <- rep(4, n)
		code[!is.na(lower) & !is.na(upper) & lower == upper] <- 1
		code[(is.na(lower) | lower == -Inf) & !is.na(upper)] <- 3
		code[!is.na(lower) & (is.na(upper) | upper == Inf)] <- 2
		code[(is.na(lower) | lower == -Inf) & (is.na(upper) | upper == Inf)] <- NA
		lower[code == 3 & !is.na(code)] <- upper[code == 3 & !is.na(code)]
		upper[code == 2 & !is.na(code)] <- lower[code == 2 & !is.na(code)]
		bad <- !is.na(code) & code == 4 & upper <= lower
		if(any(bad)) stop(paste("The upper end of an interval must exceed its lower end (row ",
			seq(along = bad)[bad][1], ")", sep = ""))
	}
	else {
		if(missing(status)) status <- if(missing(time2)) rep(1, n) else time2
		if(!is.numeric(status) && !is.logical(status)) stop("status must be numeric or logical")
		status <- as.double(status)
		if(length(status) != n) stop("time and status must have the same length")
		if(any(!is.na(status) & status != 0 & status != 1)) stop("status must be 1 (event) or 0 (censored)")
		if(type == "exact") status[] <- 1
		# 1 for an event, else 2 (3 when left-censored); NA stays NA
		code <- if(type == "left") 3 - 2 * status else 2 - status
		lower <- upper <- time
	}
	code[is.na(lower) | is.na(upper)] <- NA
	y <- cbind(time = lower, time2 = upper, code = code)
	attr(y, "type") <- type
	oldClass(y) <- "censor"
	y
}

is.censor <- function(x)
inherits(x, "censor")

"[.censor" <- function(x, i, j, drop = F)
if(missing(j)) .typed.rows(x, i, "censor") else unclass(x)[i, j, drop = drop]

length.censor <- function(x)
nrow(unclass(x))

as.character.censor <- function(x, ...)
{
	y <- unclass(x)
	code <- y[, 3]
	ifelse(is.na(code), "?", ifelse(code == 4, paste("[", format(y[, 1]), ", ", format(y[, 2]), "]", sep = ""),
		paste(format(y[, 1]), c(" ", "+", "-")[pmin(pmax(code, 1), 3)], sep = "")))
}

print.censor <- function(x, quote = F, ...)
{
	print(as.character.censor(x), quote = quote)
	invisible(x)
}

censorReg.control <- function(maxiter = 100, rel.tolerance = 0.001)
{
	if(!is.numeric(maxiter) || length(maxiter) != 1 || is.na(maxiter) || maxiter < 1)
		stop("maxiter must be a positive number")
	if(!is.numeric(rel.tolerance) || length(rel.tolerance) != 1 || is.na(rel.tolerance) || rel.tolerance <= 0 ||
		rel.tolerance >= 1)
		stop("rel.tolerance must be a number between 0 and 1")
	list(maxiter = as.integer(maxiter), rel.tolerance = as.double(rel.tolerance))
}

# The distributions: the library's code, the family, whether the times are
# logged, and the scale of those that fix it.
censorReg.distributions <- list(
	extreme = list(code = 1, family = "extreme", log = F),
	weibull = list(code = 2, family = "extreme", log = T),
	exponential = list(code = 2, family = "extreme", log = T, scale = 1),
	rayleigh = list(code = 2, family = "extreme", log = T, scale = 0.5),
	normal = list(code = 3, family = "normal", log = F),
	lognormal = list(code = 4, family = "normal", log = T),
	logistic = list(code = 5, family = "logistic", log = F),
	loglogistic = list(code = 6, family = "logistic", log = T))

.censor.family.code <- function(family)
{
	if(!is.character(family) || length(family) != 1) stop("family must be \"extreme\", \"normal\" or \"logistic\"")
	k <- match(family, c("extreme", "normal", "logistic"))
	if(is.na(k)) stop(paste("Unknown family \"", family, "\"", sep = ""))
	as.integer(2 * k - 1)
}

# The standard families over the compiled vector entries.
.censor.family.entry <- function(x, family, entry)
{
	if(mode(x) != "numeric") stop("x must be numeric")
	code <- .censor.family.code(family)
	x <- as.double(x)
	ok <- !is.na(x)
	if(any(ok)) x[ok] <- .Fortran(entry, x = x[ok], as.integer(sum(ok)), code)$x
	if(.Fortran("cderr", ier = integer(1))$ier != 0) warning("The guarded arithmetic overflowed")
	x
}
standardQuantile <- function(p, family = "extreme")
{
	if(any(!is.na(p) & (p < 0 | p > 1))) stop("p must lie between 0 and 1")
	.censor.family.entry(p, family, "squant")
}
standardCdf <- function(z, family = "extreme") .censor.family.entry(z, family, "sphibf")
standardLogDensity <- function(z, family = "extreme") .censor.family.entry(z, family, "sphisl")
standardSurvival <- function(z, family = "extreme") .censor.family.entry(z, family, "sphibm")
standardLogSurvival <- function(z, family = "extreme") .censor.family.entry(z, family, "sphbml")

# The truncation bounds as the library takes them: two columns and the
# codes 1 none, 2 right, 3 left, 4 interval.
.censor.truncation <- function(tr, n)
{
	if(!is.censor(tr)) stop("truncation must be a censor object: censor(bound, type = \"left\") and the like")
	y <- unclass(tr)
	if(nrow(y) != n) stop("truncation must have one row per observation")
	type <- attr(tr, "type")
	lo <- y[, 1]
	hi <- y[, 2]
	if(type == "left") code <- ifelse(is.na(lo) | lo == -Inf, 1, 3)
	else if(type == "right") code <- ifelse(is.na(lo) | lo == Inf, 1, 2)
	else if(type == "interval") {
		code <- ifelse(y[, 3] == 2, 3, ifelse(y[, 3] == 3, 2, 4))
		code[is.na(y[, 3])] <- 1
		lo[code == 2] <- hi[code == 2]
	}
	else stop("truncation must be of type \"left\", \"right\" or \"interval\"")
	lo[code == 1] <- 0
	hi[code == 1] <- 0
	hi[code != 4] <- lo[code != 4]
	cbind(lo, hi, code)
}

censorReg <- function(formula, data, weights, subset, na.action, truncation, distribution = "weibull",
	threshold = 0, fixed, intercept = T, control = censorReg.control())
{
	call <- match.call()
	if(!is.character(distribution) || length(distribution) != 1) stop("distribution must name a distribution")
	k <- pmatch(distribution, names(censorReg.distributions))
	if(is.na(k)) stop(paste("Unknown distribution \"", distribution, "\"", sep = ""))
	dd <- censorReg.distributions[[k]]
	distribution <- names(censorReg.distributions)[k]
	if(!is.logical(intercept) || length(intercept) != 1 || is.na(intercept)) stop("intercept must be T or F")
	if(!is.list(control) || is.null(control$maxiter) || is.null(control$rel.tolerance))
		stop("control must be a list made by censorReg.control")
	m <- call
	m[[1]] <- as.name("model.frame")
	keep <- match(c("formula", "data", "weights", "subset", "na.action"), names(m), nomatch = 0)
	m <- m[c(1, keep)]
	if(is.null(m$na.action)) m$na.action <- as.name("na.omit")
	if(!missing(truncation)) {
		m$truncation <- call$truncation
	}
	m <- eval(m, sys.parent())
	Terms <- attr(m, "terms")
	Y <- model.extract(m, "response")
	if(!is.censor(Y)) stop("The response must be a censor object")
	yy <- unclass(Y)
	n <- nrow(yy)
	if(n == 0) stop("No observations left to fit")
	X <- if(length(attr(Terms, "term.labels")) == 0) matrix(1, n, 1, dimnames = list(NULL, "(Intercept)"))
		else model.matrix(Terms, m)
	has.int <- attr(Terms, "intercept") == 1
	if(!intercept && has.int) {
		X <- X[, -1, drop = F]
		has.int <- F
	}
	if(ncol(X) == 0) stop("The model has no coefficient")
	w <- model.extract(m, "weights")
	if(is.null(w)) w <- rep(1, n)
	if(any(is.na(w) | w < 0)) stop("Case weights must not be negative")
	tr <- if(missing(truncation)) NULL else .censor.truncation(m[["(truncation)"]], n)
	if(!is.numeric(threshold) || (length(threshold) != 1 && length(threshold) != n) || any(is.na(threshold)))
		stop("threshold must be one number or one per observation")
	threshold <- rep(as.double(threshold), length = n)
	code <- yy[, 3]
	if(any(is.na(code))) stop("Missing values in the response")
	used <- code[w > 0]
	if(all(used == 2) || all(used == 3))
		stop("Every observation is censored on one side: the model cannot be estimated")
	lower <- yy[, 1] - threshold
	upper <- yy[, 2] - threshold
	# the frame's copies of the data and the response's matrix are read no
	# further: what the fit keeps is Y, X, w and the pieces above
	yy <- NULL
	m <- NULL
	if(!is.null(tr)) {
		tr[, 1:2] <- tr[, 1:2] - threshold
		out <- (tr[, 3] == 3 & lower < tr[, 1]) | (tr[, 3] == 2 & upper > tr[, 2]) |
			(tr[, 3] == 4 & (lower < tr[, 1] | upper > tr[, 2]))
		if(any(out)) stop(paste("Observation", seq(along = out)[out][1], "lies outside its truncation range"))
	}
	if(dd$log) {
		used <- (code == 1 | code == 3 | code == 4) & w > 0
		if(any(upper[used] <= 0) || any(lower[used & code == 1] <= 0))
			stop(paste("Times must be above the threshold for the", distribution, "distribution"))
	}
	p <- ncol(X)
	cn <- dimnames(X)[[2]]
	nparm <- p + 1
	# start: least squares on the mid values, on the model's scale
	mid <- lower
	k <- code == 4
	if(any(k)) mid[k] <- (lower[k] + upper[k])/2
	if(dd$log) mid <- log(pmax(mid, 1e-10))
	# (the steps of qr and qr.coef in one call that copies X once; columns
	# left out as collinear start at 0)
	ls.fit <- .Call("s_dqrls", X, mid, 1e-07)
	b <- rep(0, p)
	kept <- seq(length = ls.fit[[8]])
	b[ls.fit[[2]][kept]] <- ls.fit[[4]][kept]
	ls.fit <- NULL
	s0 <- sqrt(sum(w * (mid - X %*% b)^2)/max(sum(w) - 1, 1))
	mid <- NULL
	if(is.na(s0) || s0 <= 0) s0 <- 1
	theta <- c(b, s0)
	lfix <- rep(F, nparm)
	if(!is.null(dd$scale)) {
		theta[nparm] <- dd$scale
		lfix[nparm] <- T
	}
	if(!missing(fixed)) {
		if(!is.numeric(fixed) && !is.list(fixed)) stop("fixed must be a named list or vector of values")
		fixed <- unlist(fixed)
		j <- match(names(fixed), c(cn, "scale"))
		if(is.null(names(fixed)) || any(is.na(j))) stop(paste("fixed must name coefficients among",
			paste(c(cn, "scale"), collapse = ", ")))
		if(any(is.na(fixed))) stop("fixed values must not be NA")
		if(any(j == nparm) && fixed[j == nparm] <= 0) stop("A fixed scale must be positive")
		theta[j] <- fixed
		lfix[j] <- T
	}
	if(all(lfix)) stop("Every parameter is fixed: nothing to estimate")
	y <- cbind(lower, upper)
	lower <- upper <- NULL
	fit <- .censorReg.fit(X, y, code, w, tr, dd$code, theta, lfix, has.int, control)
	y <- NULL
	if(fit$ierfit == 4) stop(paste("Times must be above the threshold for the", distribution, "distribution"))
	if(fit$ierfit == 6) stop("The design matrix is singular: some coefficients are not estimable")
	if(fit$ierfit == 7) stop("The singular value decomposition of the design did not converge")
	if(fit$iervcv >= 4) stop(if(fit$iervcv >= 8) "The fitted scale is 0: the information cannot be computed"
		else "The information matrix is deficient: the estimates are not determined")
	if(fit$ierfit == 1) warning("A line search found no change of the likelihood")
	if(fit$ierfit == 2) warning(paste("The fit did not converge in", control$maxiter, "iterations"))
	if(fit$ierfit == 3) warning("The step sizes overflowed: the fit did not converge")
	if(fit$iervcv %% 2 == 1) warning("The fit is not at a stationary point of the likelihood")
	if(fit$iervcv %% 4 >= 2) warning("The information matrix is ill conditioned")
	coef <- fit$theta[1:p]
	names(coef) <- cn
	nm <- c(cn, "scale")
	dimnames(fit$var) <- list(nm, nm)
	dimnames(fit$correlation) <- list(nm, nm)
	names(fit$fixed) <- nm
	fit$coefficients <- coef
	fit$scale <- fit$theta[nparm]
	fit$theta <- NULL
	fit$distribution <- distribution
	fit$threshold <- threshold
	fit$call <- call
	fit$terms <- Terms
	fit$n <- n
	fit$weights <- w
	fit$truncated <- !is.null(tr)
	fit$df <- sum(!fit$fixed)
	fit$response <- Y
	fit$x <- X
	oldClass(fit) <- "censorReg"
	fit
}

# The arguments of the compiled fit; with work, the work vectors of the
# .Fortran entries too (the fit's .Call makes its own).  With single F the
# data stay double: the fit's .Call makes the single copies it writes into
# from them, where single ones here would be copied once more.
.censorReg.args <- function(X, y, code, w, tr, kdist, lfix, has.int, control, work = F, single = T)
{
	n <- nrow(X)
	p <- ncol(X)
	nparm <- p + 1
	ny <- if(any(code == 4)) 2 else 1
	nty <- if(is.null(tr)) 0 else 2
	real <- if(single) as.single else as.double
	list(ivec = as.integer(c(0, p, ny, nty, kdist, 0, 0, if(has.int) 1 else 0, control$maxiter, 0, 0, 0)),
		rvec = as.single(c(0, 1/control$rel.tolerance, 0)), n = as.integer(n), nparm = as.integer(nparm),
		x = as.single(X), y = real(if(ny == 2) y else y[, 1]), cewtgm = real(c(code, w, rep(0, n))),
		ty = real(if(nty) tr[, 1:2] else rep(0, n)), tcodes = real(if(nty) tr[, 3] else rep(1, n)),
		lfix = as.logical(lfix), e = as.single(rep(control$rel.tolerance, nparm)),
		dscrat = if(work) double(nparm * (n + nparm + 12) + 4 * nparm^2 + 6), iscrat = if(work) integer(7 + 2 * nparm))
}

.censorReg.fit <- function(X, y, code, w, tr, kdist, theta, lfix, has.int, control)
{
	a <- .censorReg.args(X, y, code, w, tr, kdist, lfix, has.int, control, single = F)
	n <- a$n
	nparm <- a$nparm
	p <- nparm - 1
	# The fit reads the design where it lies and makes its work and results
	# itself.
	z <- .Call("S_censored_fit", a$ivec, a$rvec, a$x, a$y, a$cewtgm, a$ty, a$tcodes, a$lfix, a$e, as.single(theta))
	# the double-precision results stay in their blocks of the work vector
	d <- z$dscrat
	at <- n * p + 2 * nparm + nparm^2
	beta <- d[at + 1:nparm]
	vat <- at + 3 * nparm
	var <- matrix(d[vat + 1:(nparm^2)], nparm, nparm)
	loglik <- d[vat + 2 * nparm^2 + 1]
	var[lfix, ] <- 0
	var[, lfix] <- 0
	sd <- sqrt(pmax(diag(var), 0))
	corr <- var/outer(sd, sd)
	corr[sd == 0, ] <- 0
	corr[, sd == 0] <- 0
	dev <- matrix(z$fvdev[n + 1:(3 * n)], n, 3, dimnames = list(NULL, c("loglik", "score", "information")))
	list(theta = beta, var = var, correlation = corr, loglik = loglik, ierfit = z$ivec[11], iervcv = z$ivec[12],
		fsder = z$fsder, fitted.values = z$fvdev[1:n], residuals = matrix(z$res, n), deviance = dev,
		fixed = lfix)
}

print.censorReg <- function(x, digits = max(3, .Options$digits - 3), ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\nCoefficients:\n")
	print(signif(x$coefficients, digits))
	cat("\nScale:", format(signif(x$scale, digits)), if(x$fixed[length(x$fixed)]) "(fixed)", "\n")
	cat("Distribution:", x$distribution, "\n")
	cat("Log-likelihood:", format(signif(x$loglik, digits + 3)), " on", x$df, "estimated parameters\n")
	cat("n =", x$n, "\n")
	invisible(x)
}

summary.censorReg <- function(object, ...)
{
	v <- c(object$coefficients, object$scale)
	se <- sqrt(pmax(diag(object$var), 0))
	zz <- ifelse(se > 0, v/se, NA)
	tab <- cbind(Value = v, "Std. Error" = se, "z value" = zz, p = 2 * pnorm(-abs(zz)))
	dimnames(tab)[[1]] <- c(names(object$coefficients), "scale")
	ans <- list(call = object$call, table = tab, loglik = object$loglik, df = object$df, n = object$n,
		distribution = object$distribution, correlation = object$correlation, fixed = object$fixed)
	oldClass(ans) <- "summary.censorReg"
	ans
}

print.summary.censorReg <- function(x, digits = max(3, .Options$digits - 3), ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\nDistribution:", x$distribution, "\n\n")
	tab <- x$table
	tab[x$fixed, 2:4] <- NA
	print(signif(tab, digits))
	cat("\nLog-likelihood:", format(signif(x$loglik, digits + 3)), " on", x$df, "estimated parameters, n =",
		x$n, "\n")
	cat("\nCorrelation of the estimates:\n")
	print(signif(x$correlation, digits))
	invisible(x)
}

# Quantiles of the fitted distribution at probabilities p, or the
# probability F at times q, for each row of newdata (the fitted rows by
# default); one column per p or q.
predict.censorReg <- function(object, newdata, type = "quantile", p = 0.5, q)
{
	if(!is.character(type) || length(type) != 1 || is.na(match(type, c("quantile", "probability", "lp"))))
		stop("type must be \"quantile\", \"probability\" or \"lp\"")
	if(missing(newdata)) {
		X <- object$x
		th <- object$threshold
	}
	else {
		if(!is.list(newdata)) stop("newdata must be a data frame or list")
		rhs <- eval(call("~", object$terms[[3]]))
		mf <- model.frame(rhs, newdata)
		X <- if(length(attr(attr(mf, "terms"), "term.labels")) == 0) matrix(1, nrow(mf), 1,
			dimnames = list(NULL, "(Intercept)")) else model.matrix(attr(mf, "terms"), mf)
		if(any(is.na(match(names(object$coefficients), dimnames(X)[[2]]))))
			stop("newdata does not give the fit's columns")
		X <- X[, names(object$coefficients), drop = F]
		th <- rep(object$threshold[1], nrow(X))
	}
	lp <- as.vector(X %*% object$coefficients)
	if(type == "lp") return(lp)
	dd <- censorReg.distributions[[object$distribution]]
	if(type == "quantile") {
		if(!is.numeric(p) || any(is.na(p) | p <= 0 | p >= 1)) stop("p must lie strictly between 0 and 1")
		z <- standardQuantile(p, dd$family)
		v <- outer(lp, object$scale * z, "+")
		if(dd$log) v <- exp(v)
		v <- v + th
	}
	else {
		if(missing(q) || !is.numeric(q)) stop("q must give the times")
		tq <- outer(th, q, function(a, b) b - a)
		if(dd$log) tq <- log(pmax(tq, 0))
		zz <- (tq - lp)/object$scale
		v <- matrix(standardCdf(zz, dd$family), nrow(zz))
	}
	if(ncol(v) == 1) as.vector(v) else v
}

# The log-likelihood at given parameters: one column (coefficients, then
# the scale) per parameter vector.
censorRegLoglik <- function(object, parameters)
{
	if(!inherits(object, "censorReg")) stop("object must be a censorReg fit")
	m <- eval(object$call$data, sys.parent())
	parameters <- as.matrix(parameters)
	nparm <- length(object$coefficients) + 1
	if(nrow(parameters) != nparm || any(is.na(parameters)))
		stop(paste("parameters must have", nparm, "rows: the coefficients, then the scale"))
	if(any(parameters[nparm, ] <= 0)) stop("The scale must be positive")
	mf <- object$call
	mf[[1]] <- as.name("model.frame")
	keep <- match(c("formula", "data", "weights", "subset", "na.action"), names(mf), nomatch = 0)
	mf <- mf[c(1, keep)]
	if(!is.null(object$call$truncation)) mf$truncation <- object$call$truncation
	if(is.null(mf$na.action)) mf$na.action <- as.name("na.omit")
	mf <- eval(mf, sys.parent())
	yy <- unclass(model.extract(mf, "response"))
	n <- nrow(yy)
	X <- if(length(attr(object$terms, "term.labels")) == 0) matrix(1, n, 1) else model.matrix(object$terms, mf)
	X <- X[, names(object$coefficients), drop = F]
	tr <- if(object$truncated) .censor.truncation(mf[["(truncation)"]], n) else NULL
	if(!is.null(tr)) tr[, 1:2] <- tr[, 1:2] - object$threshold
	y <- cbind(yy[, 1], yy[, 2]) - object$threshold
	dd <- censorReg.distributions[[object$distribution]]
	a <- .censorReg.args(X, y, yy[, 3], object$weights, tr, dd$code, rep(T, nparm), F, censorReg.control(), work = T)
	nt <- ncol(parameters)
	z <- .Fortran("mllike", ivec = a$ivec, rvec = a$rvec, a$n, a$nparm, a$x, a$x, a$y, a$y, a$cewtgm, a$ty, a$ty,
		a$tcodes, lfix = a$lfix, a$e, dscrat = a$dscrat, a$iscrat, thetas = as.single(parameters),
		as.integer(nt), single(nparm), single(nparm^2), single(nparm^2), single(length(a$y)), single(4 * n))
	matrix(z$thetas, nparm)[1, ]
}

anova.censorReg <- function(object, ...)
{
	fits <- list(object, ...)
	if(length(fits) < 2) stop("anova needs two or more nested censorReg fits")
	for(f in fits) if(!inherits(f, "censorReg")) stop("Every model must be a censorReg fit")
	ll <- sapply(fits, function(f) f$loglik)
	df <- sapply(fits, function(f) f$df)
	lr <- c(NA, 2 * abs(diff(ll)))
	ddf <- c(NA, abs(diff(df)))
	tab <- data.frame(Model = sapply(fits, function(f) deparse(f$call$formula)), df = df, loglik = ll,
		"LR stat" = lr, Df = ddf, "Pr(Chi)" = ifelse(ddf > 0, .pchisq.upper(lr, pmax(ddf, 1)), NA))
	tab
}
