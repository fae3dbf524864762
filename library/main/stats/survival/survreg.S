# Parametric survival regression: the location-scale model y = eta +
# sigma e on the scale of the model (the log of the times for the Weibull,
# exponential, Rayleigh, log-logistic and log-normal), for exact, right-,
# left- and interval-censored responses, over the compiled fit.

survreg.control <- function(maxiter = 30, rel.tolerance = 1e-9)
{
	if(!is.numeric(maxiter) || length(maxiter) != 1 || is.na(maxiter) || maxiter < 0)
		stop("maxiter must be a non-negative number")
	if(!is.numeric(rel.tolerance) || length(rel.tolerance) != 1 || is.na(rel.tolerance) || rel.tolerance <= 0)
		stop("rel.tolerance must be a positive number")
	list(maxiter = as.integer(maxiter), rel.tolerance = as.double(rel.tolerance))
}

# The built-in distributions: the error distribution's code in the
# compiled fit (1 extreme value, 2 logistic, 3 Gaussian), whether the
# times are logged, and the scale of those that fix it.
survreg.distributions <- list(
	extreme = list(name = "Extreme value", code = 1, log = F),
	weibull = list(name = "Weibull", code = 1, log = T),
	exponential = list(name = "Exponential", code = 1, log = T, scale = 1),
	rayleigh = list(name = "Rayleigh", code = 1, log = T, scale = 0.5),
	logistic = list(name = "Logistic", code = 2, log = F),
	loglogistic = list(name = "Log logistic", code = 2, log = T),
	gaussian = list(name = "Gaussian", code = 3, log = F),
	lognormal = list(name = "Log Normal", code = 3, log = T))

# A distribution of the user's is an element of survreg.distributions
# without a code: name, log (whether the times are logged), density (a
# function of a vector z giving the matrix of columns F, 1 - F, f, f'/f
# and f''/f at each z), quantile (a function of probabilities) and,
# optionally, spread (the standard deviation of the error, for the start).
.survreg.dist <- function(dd, dist)
{
	if(!is.list(dd) || !is.character(dd$name) || !is.logical(dd$log))
		stop(paste("survreg.distributions$", dist, " must be a list with a name and log", sep = ""))
	if(is.null(dd$code)) {
		if(!is.function(dd$density))
			stop(paste("survreg.distributions$", dist, " has neither a code nor a density function", sep = ""))
		dd$code <- 0
	}
	else if(!is.numeric(dd$code) || length(dd$code) != 1 || !any(dd$code == 1:4))
		stop(paste("survreg.distributions$", dist, "$code must be 1, 2, 3 or 4", sep = ""))
	dd
}

# The user distribution's values at z, as the compiled fit reads them.
.survreg.user <- function(dd, z)
{
	v <- dd$density(z)
	if(mode(v) != "numeric") stop("The density function of the distribution did not return numbers")
	as.double(v)
}

survreg <- function(formula, data, weights, subset, na.action, dist = "weibull", init, scale = 0,
	control = survreg.control(), model = F, x = F, y = T, robust = F)
{
	call <- match.call()
	if(!is.character(dist) || length(dist) != 1) stop("dist must name a distribution")
	k <- pmatch(dist, names(survreg.distributions))
	if(is.na(k)) stop(paste("Unknown distribution \"", dist, "\"", sep = ""))
	dist <- names(survreg.distributions)[k]
	dd <- .survreg.dist(survreg.distributions[[k]], dist)
	if(!is.numeric(scale) || length(scale) != 1 || is.na(scale) || scale < 0 || scale == Inf)
		stop("scale must be 0 (estimated) or a positive number")
	if(!is.null(dd$scale) && scale > 0 && scale != dd$scale)
		stop(paste("The", dd$name, "distribution has its scale fixed at", dd$scale))
	if(!is.null(dd$scale)) scale <- dd$scale
	if(!is.logical(robust) || length(robust) != 1) stop("robust must be T or F")
	if(robust) stop("The robust variance is not available for survreg")
	if(!is.list(control) || is.null(control$maxiter) || is.null(control$rel.tolerance))
		stop("control must be a list made by survreg.control")
	m <- eval(.surv.frame(call), sys.parent())
	Terms <- attr(m, "terms")
	ll <- attr(Terms, "term.labels")
	is.strata <- substring(ll, 1, 7) == "strata("
	Y <- .surv.response(m)
	type <- attr(Y, "type")
	if(type == "counting") stop("survreg does not take (start, stop] data")
	casewt <- model.extract(m, "weights")
	if(!is.null(casewt) && any(is.na(casewt) | casewt <= 0)) stop("Case weights must be positive")
	yy <- unclass(Y)
	n <- nrow(yy)
	X <- .survreg.matrix(Terms, m, n)
	# the columns of each term, by name: dropping some loses the assign
	asg <- attr(X, "assign")
	xn <- dimnames(X)[[2]]
	slev <- NULL
	sgroup <- rep(1, n)
	if(any(is.strata)) {
		if(sum(is.strata) > 1) stop("Only one strata() term is allowed")
		if(scale > 0) stop("A fixed scale cannot go with a scale per stratum")
		sv <- factor(m[[ll[is.strata]]])
		sgroup <- as.integer(sv)
		slev <- levels(sv)
		X <- X[, -match(xn[asg[[ll[is.strata]]]], dimnames(X)[[2]]), drop = F]
	}
	# penalised terms: a frailty's groups leave the matrix, the columns of
	# the others are marked with their penalty
	pens <- list()
	frail <- NULL
	pnames <- list()
	for(l in ll) {
		v <- m[[l]]
		info <- attr(v, "coxph.penalty")
		if(is.null(info)) next
		cols <- match(xn[asg[[l]]], dimnames(X)[[2]])
		info$label <- l
		if(info$kind == "frailty") {
			if(!is.null(frail)) stop("Only one frailty term is allowed")
			# the integrated likelihood belongs to Cox models: a frailty
			# left to its default takes the criterion here
			if(info$method == "em") {
				if(info$method.given) stop("The frailty method em is for coxph: survreg takes fixed, df or aic")
				info$method <- "aic"
			}
			info$group <- as.vector(unclass(v))
			info$centre <- F
			frail <- info
			X <- X[, -cols, drop = F]
		}
		else {
			pnames[[length(pnames) + 1]] <- xn[asg[[l]]]
			pens <- c(pens, list(info))
		}
	}
	for(k in seq(along = pens)) pens[[k]]$cols <- match(pnames[[k]], dimnames(X)[[2]])
	if(sum(sapply(c(pens, list(frail)), function(q) !is.null(q) && is.null(q$theta))) > 1)
		stop("Only one penalised term of survreg can have its theta chosen: give the others theta")
	offset <- model.offset(m)
	offset <- if(is.null(offset)) rep(0, n) else as.double(offset)
	if(is.null(casewt)) casewt <- rep(1, n)
	bad <- is.na(offset) | is.na(sgroup)
	for(j in seq(length = ncol(yy))) bad <- bad | is.na(yy[, j])
	for(j in seq(length = ncol(X))) bad <- bad | is.na(X[, j])
	if(any(bad)) {
		if(!missing(na.action)) stop("Missing values in the data")
		yy <- yy[!bad, , drop = F]
		Y <- Y[!bad]
		X <- X[!bad, , drop = F]
		offset <- offset[!bad]
		casewt <- casewt[!bad]
		sgroup <- sgroup[!bad]
		if(!is.null(frail)) frail$group <- frail$group[!bad]
		n <- nrow(yy)
	}
	if(n == 0) stop("No observations left to fit")
	# the response as the compiled fit takes it: time (and time2), status
	# 0 right, 1 exact, 2 left, 3 interval
	if(type == "interval") resp <- yy
	else {
		st <- yy[, 2]
		if(type == "left") st <- ifelse(st == 1, 1, 2)
		resp <- cbind(yy[, 1], st)
		st <- NULL
	}
	# the response's matrix and the frame (unless the fit keeps it) are read
	# no further
	yy <- NULL
	if(!model) m <- NULL
	status <- resp[, ncol(resp)]
	if(all(status == 0) || all(status == 2))
		stop("Every observation is censored on one side: the coefficients are not estimable")
	if(dd$log) {
		used <- c(resp[, 1], resp[status == 3, 2])
		if(any(used <= 0)) stop(paste("Survival times must be positive for the", dd$name, "distribution"))
		used <- NULL
		resp[, 1] <- log(resp[, 1])
		if(ncol(resp) == 3) resp[, 2] <- log(resp[, 2])
	}
	if(!missing(init) && (!is.numeric(init) || (length(init) != ncol(X) && length(init) != ncol(X) + 1) ||
		any(is.na(init))))
		stop(paste("init must have", ncol(X), "coefficients (and the log scale after them)"))
	strat <- list(weights = casewt, group = sgroup, levels = slev)
	if(length(pens) || !is.null(frail)) {
		fit <- .survreg.penal(resp, X, offset, dd, scale, control, strat, pens, frail, call, dist, Terms, Y, y, x,
			model, m, status)
		if(!is.null(fit$error)) stop(fit$error)
		for(w in fit$said) warning(w)
		fit$said <- NULL
		return(fit)
	}
	fit <- .survreg.fit(resp, X, offset, dd$code, scale, if(missing(init)) NULL else init, control, strat, dd)
	if(fit$flag == -1 || fit$flag == 1000)
		warning(paste("Ran out of iterations and did not converge (", control$maxiter, " iterations)", sep = ""))
	else if(fit$flag == -2)
		warning("The information matrix could not be made positive definite: the fit did not converge")
	if(ncol(X) > 1 && attr(Terms, "intercept") == 1) {
		null <- .survreg.fit(resp, X[, 1, drop = F], offset, dd$code, scale, NULL, control, strat, dd)
		if(null$flag != 0) warning("The intercept-only fit did not converge: its log-likelihood is not its maximum")
		ll0 <- null$loglik
	}
	else ll0 <- fit$loglik
	# the log-likelihood on the scale of the times: the Jacobian of the log
	jac <- if(dd$log) -sum(casewt[status == 1] * resp[status == 1, 1]) else 0
	fit$loglik <- c(ll0, fit$loglik) + jac
	fit$df <- sum(!is.na(fit$coefficients))
	fit$idf <- if(ncol(X) > 1 && attr(Terms, "intercept") == 1) 1 else fit$df
	fit$dist <- dist
	fit$call <- call
	fit$terms <- Terms
	fit$n <- n
	fit$offset <- offset
	fit$response <- resp
	if(y) fit$y <- Y
	if(x) fit$x <- X
	if(model) fit$model <- m
	oldClass(fit) <- "survreg"
	fit
}

# The model matrix, also of a formula with no terms besides the intercept.
.survreg.matrix <- function(Terms, m, n)
{
	if(length(attr(Terms, "term.labels")) == 0 || all(substring(attr(Terms, "term.labels"), 1, 7) == "offset("))
		return(if(attr(Terms, "intercept") == 1) matrix(1, n, 1, dimnames = list(NULL, "(Intercept)"))
			else matrix(0, n, 0))
	model.matrix(Terms, m)
}

# One fit: the columns of X the least-squares start finds independent are
# fitted (the others get NA); the start is that fit with the scale of its
# residuals, unless init gives the coefficients (and, after them, the log
# scale).  The information is inverted for the variance.
.survreg.fit <- function(resp, X, offset, code, scale, init, control, strat, dd)
{
	n <- nrow(resp)
	p <- ncol(X)
	status <- resp[, ncol(resp)]
	mid <- if(ncol(resp) == 3) ifelse(status == 3, (resp[, 1] + resp[, 2])/2, resp[, 1]) else resp[, 1]
	# The least-squares fit of mid on X tells the independent columns and,
	# when it keeps them all, their start (the same steps as qr and
	# qr.coef, in one call that copies X once).
	keep <- seq(length = p)
	ls.fit <- NULL
	if(p > 0) {
		ls.fit <- .Call("s_dqrls", X, mid - offset, 1e-07)
		keep <- sort(ls.fit[[2]][seq(length = ls.fit[[8]])])
	}
	pk <- length(keep)
	Xk <- if(pk == p) X else X[, keep, drop = F]
	if(is.null(init)) {
		b <- if(pk == p) ls.fit[[4]] else if(pk) qr.coef(qr(Xk), mid - offset) else numeric(0)
		ls.fit <- NULL
		r <- mid - offset - if(pk) Xk %*% b else 0
		spread <- if(code == 0) (if(is.null(dd$spread)) 1 else dd$spread)
			else c(1.2825498301618641, 1.8137993642342178, 1)[code]
		s0 <- sqrt(sum((r - mean(r))^2)/max(n - 1, 1))/spread
		r <- NULL
		ls <- if(is.na(s0) || s0 <= 0) 0 else log(s0)
	}
	else {
		b <- init[keep]
		ls <- if(length(init) == p + 1) init[p + 1] else 0
	}
	ls.fit <- NULL
	fixed <- scale > 0
	if(fixed) ls <- log(scale)
	if(!is.null(strat$levels) || any(strat$weights != 1) || code == 0)
		return(.survreg.fit2(resp, Xk, offset, code, fixed, ls, b, control, strat, X, keep, dd))
	np <- pk + !fixed
	# The fit reads the response, the covariates and the offset where they
	# lie; its derivatives are its own scratch.
	z <- .Call("S_survreg_fit", resp, Xk, offset, as.double(c(b, if(!fixed) ls, 0)[1:(pk + 1)]),
		as.double(c(ls, if(fixed) 1 else 0)), as.integer(control$maxiter), as.double(control$rel.tolerance),
		as.integer(code))
	info <- matrix(z$imat[seq(length = np * np)], np, np)
	var <- if(np) .survreg.inverse(info) else matrix(0, 0, 0)
	coef <- rep(NA, p)
	coef[keep] <- z$beta[seq(length = pk)]
	names(coef) <- dimnames(X)[[2]]
	nm <- c(dimnames(X)[[2]][keep], if(!fixed) "Log(scale)")
	dimnames(var) <- list(nm, nm)
	lp <- offset + if(pk) as.vector(Xk %*% z$beta[seq(length = pk)]) else 0
	list(coefficients = coef, var = var, loglik = z$loglik[2], iter = z$iter, flag = z$flag,
		scale = exp(z$parms[1]), fixed.scale = fixed, linear.predictors = lp, keep = keep)
}

# The fit with case weights and a scale per stratum (one scale when there
# are no strata, none when it is fixed); its variance comes back from the
# compiled fit.  A converged fit reports the rank of its information, one
# out of iterations 1000.
.survreg.fit2 <- function(resp, Xk, offset, code, fixed, ls, b, control, strat, X, keep, dd)
{
	n <- nrow(resp)
	pk <- ncol(Xk)
	nstrat <- if(fixed) 0 else max(length(strat$levels), 1)
	np <- pk + nstrat
	routine <- "S_survreg2"
	if(code == 0) {
		# the user distribution, evaluated here at every z of a pass
		.Call("S_init_survcall", sys.nframe(), n + sum(resp[, ncol(resp)] == 3), Quote(.survreg.user(dd, zzeta)))
		routine <- "S_survreg3"
	}
	z <- .C(routine, iter = as.integer(control$maxiter), as.integer(n), as.integer(pk), as.double(resp),
		as.integer(ncol(resp)), as.double(Xk), as.double(strat$weights), as.double(offset),
		beta = as.double(c(b, rep(ls, max(nstrat, 1)), 0)), as.integer(nstrat), as.integer(strat$group),
		double(3 * np + np * np), imat = double(np * np), loglik = double(1), flag = integer(1),
		as.double(control$rel.tolerance), 1e-10, as.integer(code), 0:0)
	coef <- rep(NA, ncol(X))
	coef[keep] <- z$beta[seq(length = pk)]
	names(coef) <- dimnames(X)[[2]]
	scales <- exp(z$beta[pk + seq(length = max(nstrat, 1))])
	sn <- if(nstrat > 1) paste("Log(scale[", strat$levels, "])", sep = "") else if(nstrat == 1) "Log(scale)"
	if(!is.null(strat$levels)) names(scales) <- strat$levels
	var <- matrix(z$imat, np, np)
	nm <- c(dimnames(X)[[2]][keep], sn)
	dimnames(var) <- list(nm, nm)
	lp <- offset + if(pk) as.vector(Xk %*% z$beta[seq(length = pk)]) else 0
	list(coefficients = coef, var = var, loglik = z$loglik, iter = z$iter,
		flag = if(z$flag == 1000) 1000 else if(z$flag < 0) -2 else 0, scale = scales, fixed.scale = fixed,
		linear.predictors = lp, keep = keep, weights = strat$weights, strata = strat$group)
}

# The inverse of a positive definite information matrix, from its
# eigen decomposition; NA where it is singular or not positive definite.
.survreg.inverse <- function(info)
{
	e <- eigen((info + t(info))/2, symmetric = T)
	v <- e$values
	if(any(is.na(v)) || min(v) <= 1e-12 * max(abs(v))) return(matrix(NA, nrow(info), ncol(info)))
	e$vectors %*% (t(e$vectors)/v)
}

print.survreg <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, "\n")
	cat("Coefficients:\n")
	print(x$coefficients, digits = digits)
	.survreg.scale(x, digits)
	.survreg.tests(x, digits)
	invisible(x)
}

.survreg.scale <- function(x, digits)
{
	if(x$fixed.scale) cat("\nScale fixed at", format(x$scale, digits = digits), "\n\n")
	else if(length(x$scale) > 1) {
		cat("\nScale:\n")
		print(x$scale, digits = digits)
		cat("\n")
	}
	else cat("\nScale=", format(x$scale, digits = digits), "\n\n")
	invisible()
}

.survreg.tests <- function(x, digits)
{
	cat("Loglik(model)=", format(round(x$loglik[2], 1)), "  Loglik(intercept only)=",
		format(round(x$loglik[1], 1)), "\n")
	df <- x$df - x$idf
	if(df > 0) {
		chi <- 2 * (x$loglik[2] - x$loglik[1])
		cat("\tChisq=", format(round(chi, 2)), "on", df, "degrees of freedom, p=",
			format(signif(.pchisq.upper(chi, df), 2)), "\n")
	}
	cat("n=", x$n, "\n")
	invisible()
}

summary.survreg <- function(object, ...)
{
	keep <- !is.na(object$coefficients)
	b <- c(object$coefficients[keep], if(!object$fixed.scale) log(object$scale))
	se <- sqrt(diag(object$var))
	z <- b/se
	tab <- cbind(Value = b, "Std. Error" = se, z = z, p = 2 * (1 - pnorm(abs(z))))
	dimnames(tab) <- list(dimnames(object$var)[[1]], c("Value", "Std. Error", "z", "p"))
	value <- list(call = object$call, table = tab, scale = object$scale, fixed.scale = object$fixed.scale,
		dist = object$dist, loglik = object$loglik, df = object$df, idf = object$idf, n = object$n,
		iter = object$iter)
	oldClass(value) <- "summary.survreg"
	value
}

print.summary.survreg <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, "\n")
	print(x$table, digits = digits)
	.survreg.scale(x, digits)
	cat(survreg.distributions[[x$dist]]$name, "distribution\n")
	.survreg.tests(x, digits)
	cat("Number of Newton-Raphson Iterations:", x$iter, "\n")
	invisible(x)
}

# The linear predictor of new rows from the fit's terms.
.survreg.lp <- function(object, newdata)
{
	if(missing(newdata) || is.null(newdata)) return(object$linear.predictors)
	if(!is.list(newdata)) stop("newdata must be a data frame or list")
	Terms <- object$terms
	rhs <- eval(call("~", Terms[[3]]))
	m <- model.frame(rhs, newdata)
	if(nrow(m) == 0) return(numeric(0))
	X <- .survreg.matrix(attr(m, "terms"), m, nrow(m))
	b <- object$coefficients
	if(ncol(X) != length(b)) stop("newdata does not give the fit's columns")
	b[is.na(b)] <- 0
	off <- model.offset(m)
	as.vector(X %*% b) + if(is.null(off)) 0 else off
}

predict.survreg <- function(object, newdata, type = "response", p = c(0.1, 0.9), ...)
{
	type <- match.arg(type, c("response", "lp", "linear", "quantile"))
	lp <- .survreg.lp(object, if(missing(newdata)) NULL else newdata)
	dd <- survreg.distributions[[object$dist]]
	back <- if(dd$log) exp else function(v) v
	if(type == "lp" || type == "linear") return(lp)
	if(type == "response") return(back(lp))
	if(!is.numeric(p) || any(is.na(p) | p <= 0 | p >= 1)) stop("p must be probabilities between 0 and 1")
	q <- if(is.null(dd$code)) dd$quantile(p) else switch(dd$code, log(-log(1 - p)), log(p/(1 - p)), qnorm(p))
	if(length(object$scale) > 1 && !missing(newdata))
		stop("Quantiles of new rows need their strata, which predict does not take")
	v <- back(outer(lp, q, function(l, q, s) l + q * s, .survreg.sigma(object, length(lp))))
	if(length(p) == 1) as.vector(v) else v
}

# The scale of each fitted row.
.survreg.sigma <- function(object, n)
if(length(object$scale) > 1) as.vector(object$scale[object$strata]) else rep(object$scale, n)

residuals.survreg <- function(object, type = "response", ...)
{
	type <- match.arg(type, c("response", "deviance", "dfbeta", "working"))
	dd <- survreg.distributions[[object$dist]]
	resp <- object$response
	lp <- object$linear.predictors
	n <- length(lp)
	if(type == "response") return(if(dd$log) exp(resp[, 1]) - exp(lp) else resp[, 1] - lp)
	# a distribution of the user's (code 0) is evaluated here, at the z of
	# each stratum's rows in turn
	code <- if(is.null(dd$code)) 0 else dd$code
	status <- resp[, ncol(resp)]
	sigma <- .survreg.sigma(object, n)
	group <- if(length(object$scale) > 1) object$strata else rep(1, n)
	g <- matrix(0, n, 6)
	for(k in unique(group)) {
		r <- group == k
		if(code == 0)
			.Call("S_init_survcall", sys.nframe(), sum(r) + sum(status[r] == 3), Quote(.survreg.user(dd, zzeta)))
		g[r, ] <- .C("S_survreg_g", as.integer(sum(r)), as.double(resp[r, , drop = F]), as.integer(ncol(resp)),
			as.double(lp[r]), as.double(log(sigma[r][1])), deriv = double(6 * sum(r)), 6:6,
			as.integer(code))$deriv
	}
	if(type == "working") return(-g[, 2]/g[, 3])
	if(type == "dfbeta") {
		X <- if(!is.null(object$x)) object$x else .survreg.matrix(object$terms, model.frame(object), n)
		X <- X[, object$keep, drop = F]
		S <- NULL
		if(!object$fixed.scale) {
			S <- matrix(0, n, length(object$scale))
			S[cbind(1:n, group)] <- g[, 4]
		}
		w <- if(is.null(object$weights)) 1 else object$weights
		return((w * cbind(g[, 2] * X, S)) %*% object$var)
	}
	# deviance: against the saturated fit, whose exact rows sit at the
	# density's mode, one-sided rows at probability 1 and intervals at the
	# placement of largest probability
	sat <- rep(0, n)
	mode <- if(code == 0) .survreg.user.mode(dd) else c(-1, log(0.25), -0.91893853320467274)[code]
	sat[status == 1] <- mode - log(sigma[status == 1])
	iv <- status == 3
	if(any(iv)) {
		w <- (resp[iv, 2] - resp[iv, 1])/sigma[iv]
		sat[iv] <- if(code == 0) .survreg.user.interval(dd, w)
		else if(code == 1) {
			z1 <- ifelse(w > 0, log(w/(exp(w) - 1)), 0)
			log(exp(-exp(z1)) - exp(-exp(z1 + w)))
		}
		else if(dd$code == 2) log(1/(1 + exp(-w/2)) - 1/(1 + exp(w/2)))
		else log(pnorm(w/2) - pnorm(-w/2))
	}
	mid <- if(ncol(resp) == 3) ifelse(iv, (resp[, 1] + resp[, 2])/2, resp[, 1]) else resp[, 1]
	sign(mid - lp) * sqrt(pmax(2 * (sat - g[, 1]), 0))
}

# The saturated terms of a distribution of the user's: the log density at
# its mode, and for intervals of standardised width w the log probability
# of the placement that gives the most.  The searches are bracketed in
# (-30, 30) and the mode polished by Newton steps on f'/f.
.survreg.user.mode <- function(dd)
{
	# far in a tail the density underflows: a finite floor keeps the search going
	lf <- function(z, dd) max(as.double(log(dd$density(z)[, 3])), -1e300)
	z <- optimize(lf, c(-30, 30), maximum = T, tol = 1e-10, dd = dd)$maximum
	for(i in 1:5) {
		v <- dd$density(z)
		slope <- v[, 5] - v[, 4]^2
		if(!is.finite(slope) || slope >= 0) break
		z <- z - v[, 4]/slope
	}
	as.double(log(dd$density(z)[, 3]))
}

.survreg.user.interval <- function(dd, w)
{
	lp <- function(lo, dd, w) {
		v <- dd$density(c(lo, lo + w))
		max(as.double(log(max(v[2, 1] - v[1, 1], v[1, 2] - v[2, 2]))), -1e300)
	}
	best <- double(length(w))
	for(u in unique(w)) best[w == u] <- optimize(lp, c(-30 - u, 30), maximum = T, tol = 1e-10, dd = dd,
		w = u)$objective
	best
}

model.frame.survreg <- function(formula, ...)
{
	if(!is.null(formula$model)) return(formula$model)
	eval(.surv.frame(formula$call), sys.parent())
}

# A fit with penalised terms (ridge, pspline, frailty), over S_survreg4
# or, for a distribution of the user's, S_survreg5; the penalties are
# called back in this frame.  One term may leave its theta to be chosen:
# by its degrees of freedom (df), or, a frailty with method "aic", where
# the log-likelihood without the penalties less the degrees of freedom of
# the model is largest.
.survreg.penal <- function(resp, X, offset, dd, scale, control, strat, .pens, .frail, call, dist, Terms, Y, y,
	x, model, m, status)
{
	n <- nrow(resp)
	pk <- ncol(X)
	fixed <- scale > 0
	nstrat <- if(fixed) 0 else max(length(strat$levels), 1)
	.nv2 <- pk + nstrat
	mf <- if(is.null(.frail)) 0 else length(.frail$levels)
	.full <- F
	for(q in .pens) if(q$kind == "pspline") .full <- T
	code <- dd$code
	if(code == 0)
		.Call("S_init_survcall", sys.nframe(), n + sum(status == 3), Quote(.survreg.user(dd, zzeta)))
	if(length(.pens)) .Call("S_init_coxcall2", sys.nframe(), .nv2, Quote(.coxpen.dense(coef2, .pens, .nv2, .full)))
	if(mf > 0) .Call("S_init_coxcall1", sys.nframe(), mf, Quote(.coxpen.sparse(coef1, .frail)))
	mid <- if(ncol(resp) == 3) ifelse(status == 3, (resp[, 1] + resp[, 2])/2, resp[, 1]) else resp[, 1]
	b <- if(pk) qr.coef(qr(X), mid - offset) else numeric(0)
	b[is.na(b)] <- 0
	start <- c(rep(0, mf), b, rep(if(fixed) log(scale) else 0, max(nstrat, 1)))
	jac <- if(dd$log) -sum(strat$weights[status == 1] * resp[status == 1, 1]) else 0
	# the term whose theta is chosen (survreg allows one): k of the dense
	# ones, or -1 the frailty
	free <- 0
	for(k in seq(along = .pens)) if(is.null(.pens[[k]]$theta)) free <- k
	if(mf > 0 && is.null(.frail$theta)) free <- -1
	pass <- function(th, free, .pens, .frail) {
		if(free > 0) .pens[[free]]$theta <- th
		if(free < 0) .frail$theta <- th
		list(.pens = .pens, .frail = .frail)
	}
	if(free != 0) {
		aic <- free < 0 && .frail$method == "aic"
		# The log-likelihood without the penalty moves with the
		# coefficients' last error to first order: the search converges the
		# inner fits further.
		if(aic) control$rel.tolerance <- min(control$rel.tolerance, 1e-12)
		want <- if(free > 0) .pens[[free]]$df else .frail$df
		# log theta: a frailty's variance, a dense penalty's weight
		sr <- if(free < 0) .coxpen.search(-10, 8, aic) else .coxpen.search(-15, 15, aic)
		for(s in 1:100) {
			lt <- .coxpen.next(sr)
			set <- pass(exp(lt), free, .pens, .frail)
			.pens <- set$.pens
			.frail <- set$.frail
			r <- .survreg.penal.fit(start, resp, X, offset, strat, control, code, nstrat, .nv2, mf, .full,
				.pens, .frail, jac)
			if(aic) {
				sr <- .coxpen.golden(sr, r$aic, 1e-7)
				if(sr$done) break
			}
			else {
				got <- r$df[if(free > 0) free else length(r$df)]
				# the degrees of freedom fall as a penalty's theta grows and
				# rise with a frailty's variance
				if((got > want) == (free > 0)) sr$lo <- lt else sr$hi <- lt
				if(sr$hi - sr$lo < 1e-10 || abs(got - want) < 1e-8) break
			}
		}
		set <- pass(exp(if(aic) (sr$lo + sr$hi)/2 else lt), free, .pens, .frail)
		.pens <- set$.pens
		.frail <- set$.frail
	}
	r <- .survreg.penal.fit(start, resp, X, offset, strat, control, code, nstrat, .nv2, mf, .full, .pens, .frail, jac)
	# the caller gives the warnings and the error, naming the user's call
	said <- NULL
	if(free != 0 && !aic && abs(r$df[if(free > 0) free else length(r$df)] - want) > 1e-4)
		said <- paste("The term", if(free > 0) .pens[[free]]$label else .frail$label, "cannot have", want,
			"degrees of freedom: its theta is at the end of the range searched")
	z <- r$z
	if(z$flag == -2) return(list(error = "The data cannot be fitted: a status, stratum or group out of range"))
	if(z$flag > mf + .nv2) said <- c(said, paste("Ran out of iterations and did not converge (", control$maxiter,
		" iterations)", sep = ""))
	fr <- z$beta[seq(length = mf)]
	coef <- z$beta[mf + seq(length = pk)]
	names(coef) <- dimnames(X)[[2]]
	sn <- if(nstrat > 1) paste("Log(scale[", strat$levels, "])", sep = "") else if(nstrat == 1) "Log(scale)"
	var <- r$var
	dimnames(var) <- list(c(names(coef), sn), c(names(coef), sn))
	scales <- exp(z$beta[mf + pk + seq(length = max(nstrat, 1))])
	if(!is.null(strat$levels)) names(scales) <- strat$levels
	lp <- offset + if(pk) as.vector(X %*% coef) else 0
	if(mf > 0) lp <- lp + fr[.frail$group]
	fit <- list(coefficients = coef, var = var, loglik = c(NA, z$loglik + jac), loglik.nopen = r$loglik,
		aic = r$aic, iter = z$iter, flag = z$flag, scale = scales, fixed.scale = fixed, linear.predictors = lp,
		frail = if(mf > 0) fr, df = r$df, pens = .pens, frail.term = .frail, dist = dist, call = call,
		terms = Terms, n = n, offset = offset, response = resp, weights = strat$weights, strata = strat$group,
		said = said)
	if(y) fit$y <- Y
	if(x) fit$x <- X
	if(model) fit$model <- m
	oldClass(fit) <- c("survreg.penal", "survreg")
	fit
}

# One penalised fit from start at the thetas of .pens and .frail (which
# the callbacks registered by the caller read in its frame, where these
# are the same): the compiled fit, the variance, the terms' degrees of
# freedom, the log-likelihood without the penalties on the scale of the
# times, and that less the degrees of freedom of the whole model (each
# unpenalised coefficient and scale counts one).
.survreg.penal.fit <- function(start, resp, X, offset, strat, control, code, nstrat, nv2, mf, full, .pens, .frail,
	jac)
{
	n <- nrow(resp)
	pk <- ncol(X)
	nv3 <- mf + nv2
	ptype <- (mf > 0) + 2 * (length(.pens) > 0)
	z <- .C(if(code == 0) "S_survreg5" else "S_survreg4", iter = as.integer(control$maxiter), as.integer(n),
		as.integer(pk), as.double(resp), as.integer(ncol(resp)), as.double(X), as.double(strat$weights),
		as.double(offset), beta = as.double(start), as.integer(nstrat),
		as.integer(strat$group), double(3 * nv3 + nv2 * nv3), hmat = double(max(nv2 * nv3, 1)),
		imat = double(max(nv2 * nv3, 1)), loglik = double(1), flag = integer(1), as.double(control$rel.tolerance),
		1e-10, as.integer(max(code, 1)), 0:0, as.integer(ptype), as.integer(full), as.integer(mf),
		as.integer(if(mf > 0) .frail$group else rep(1, n)), fdiag = double(nv3))
	fr <- z$beta[seq(length = mf)]
	vb <- .coxpen.var(z$imat, z$fdiag, mf, nv2, .pens, .frail, fr)
	a <- .coxpen.aic(z$loglik + jac, fr, z$beta[mf + seq(length = nv2)], nv2, .pens, .frail, full, vb$df)
	list(z = z, var = vb$var, df = vb$df, loglik = a$loglik, aic = a$aic)
}

print.survreg.penal <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, "\n")
	b <- x$coefficients
	se <- sqrt(diag(x$var))[seq(along = b)]
	print(cbind(coef = b, "se(coef)" = se, z = b/se, p = 2 * (1 - pnorm(abs(b/se)))), digits = digits)
	.survreg.scale(x, digits)
	labels <- c(sapply(x$pens, function(q) q$label), if(!is.null(x$frail.term)) x$frail.term$label)
	dft <- x$df
	names(dft) <- labels
	cat("Degrees of freedom for terms:\n")
	print(round(dft, 2))
	for(q in x$pens) cat(q$label, ": theta=", format(signif(q$theta, digits)), "\n", sep = "")
	if(!is.null(x$frail.term)) cat("Variance of random effect=", format(signif(x$frail.term$theta, digits)), "\n")
	if(!is.null(x$frail.term) && x$frail.term$method == "aic")
		cat("Chosen by the largest loglik - df=", format(round(x$aic, 2)), "\n")
	cat("Penalised loglik=", format(round(x$loglik[2], 2)), "  n=", x$n, "\n")
	invisible(x)
}

# A penalised fit's summary is its own print (no test against the
# intercept-only model, whose likelihood it does not have).
summary.survreg.penal <- function(object, ...)
object
