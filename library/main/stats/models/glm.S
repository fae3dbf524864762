# Generalized linear models: the family objects with their links, glm by
# iteratively reweighted least squares over the weighted fit of lm, and its
# printing, summary, analysis of deviance, predictions and residuals.

# ---- links and families ----------------------------------------------------------

# x with its values below lo raised to lo and those above hi lowered to hi,
# NA kept: pmin(pmax(x, lo), hi) by two stores, without the vectors of lo
# and hi as long as x that the parallel extremes make.
.glm.clamp <- function(x, lo, hi)
{
	low <- x < lo
	low[is.na(low)] <- F
	x[low] <- lo
	high <- x > hi
	high[is.na(high)] <- F
	x[high] <- hi
	x
}

# A link by name: the link itself, its inverse and d eta / d mu.  Means are
# kept off the edges of their range so that weights stay finite.
.glm.link <- function(name)
{
	switch(name,
		identity = list(name = "Identity", link = function(mu) mu,
			inverse = function(eta) eta, deriv = function(mu) rep(1, length(mu))),
		log = list(name = "Log", link = function(mu) log(mu),
			inverse = function(eta) exp(.glm.clamp(eta, -Inf, 700)), deriv = function(mu) 1 / mu),
		logit = list(name = "Logit", link = function(mu) log(mu / (1 - mu)),
			inverse = function(eta) {
				eta <- .glm.clamp(eta, -30, 30)
				1 / (1 + exp(-eta))
			},
			deriv = function(mu) 1 / (mu * (1 - mu))),
		probit = list(name = "Probit", link = function(mu) qnorm(mu),
			inverse = function(eta) pnorm(.glm.clamp(eta, -8, 8)),
			deriv = function(mu) 1 / dnorm(qnorm(mu))),
		cloglog = list(name = "Complementary Log-Log", link = function(mu) log(-log(1 - mu)),
			inverse = function(eta) {
				eta <- .glm.clamp(eta, -30, 3.5)
				1 - exp(-exp(eta))
			},
			deriv = function(mu) -1 / ((1 - mu) * log(1 - mu))),
		inverse = list(name = "Inverse", link = function(mu) 1 / mu,
			inverse = function(eta) 1 / eta, deriv = function(mu) -1 / mu^2),
		"1/mu^2" = list(name = "Inverse Square", link = function(mu) 1 / mu^2,
			inverse = function(eta) 1 / sqrt(eta), deriv = function(mu) -2 / mu^3),
		sqrt = list(name = "Square Root", link = function(mu) sqrt(mu),
			inverse = function(eta) eta^2, deriv = function(mu) 0.5 / sqrt(mu)),
		stop(paste("link \"", name, "\" is not known", sep = "")))
}

# y log(y / mu) with 0 log 0 taken as 0: the product everywhere, then the
# zeros of y set, which costs a fraction of an ifelse over every row.
.glm.ylogy <- function(y, mu)
{
	r <- y * log(y / mu)
	zero <- y == 0
	zero[is.na(zero)] <- F
	r[zero] <- 0
	r
}

# A variance function by name, with the deviance contributions it implies.
.glm.variance <- function(name)
{
	switch(name,
		constant = list(name = "Constant", variance = function(mu) rep(1, length(mu)),
			deviance = function(y, mu, w) w * (y - mu)^2),
		"mu(1-mu)" = list(name = "Binomial", variance = function(mu) mu * (1 - mu),
			deviance = function(y, mu, w)
				2 * w * (.glm.ylogy(y, mu) + .glm.ylogy(1 - y, 1 - mu))),
		mu = list(name = "Identity", variance = function(mu) mu,
			deviance = function(y, mu, w) 2 * w * (.glm.ylogy(y, mu) - (y - mu))),
		"mu^2" = list(name = "Mu Squared", variance = function(mu) mu^2,
			deviance = function(y, mu, w) -2 * w * (log(y / mu) - (y - mu) / mu)),
		"mu^3" = list(name = "Mu Cubed", variance = function(mu) mu^3,
			deviance = function(y, mu, w) w * (y - mu)^2 / (y * mu^2)),
		stop(paste("variance \"", name, "\" is not known", sep = "")))
}

# A family object: its name, link, variance and starting means.
.glm.family <- function(name, link, variance, start, fixed.dispersion)
{
	l <- .glm.link(link)
	v <- .glm.variance(variance)
	structure(list(family = c(name = name, link = l$name, variance = v$name),
		link = l$link, inverse = l$inverse, deriv = l$deriv, variance = v$variance,
		deviance = v$deviance, start = start, fixed.dispersion = fixed.dispersion),
		class = "family")
}

.glm.link.name <- function(link) if(is.character(link)) link else deparse(link)

gaussian <- function(link = identity)
.glm.family("Gaussian", .glm.link.name(substitute(link)), "constant", function(y, w) y, F)

binomial <- function(link = logit)
.glm.family("Binomial", .glm.link.name(substitute(link)), "mu(1-mu)",
	function(y, w) (w * y + 0.5) / (w + 1), T)

poisson <- function(link = log)
.glm.family("Poisson", .glm.link.name(substitute(link)), "mu", function(y, w) y + 0.1, T)

Gamma <- function(link = inverse)
.glm.family("Gamma", .glm.link.name(substitute(link)), "mu^2", function(y, w) y, F)

inverse.gaussian <- function(link = "1/mu^2")
.glm.family("Inverse Gaussian", .glm.link.name(substitute(link)), "mu^3", function(y, w) y, F)

# The binomial variance needs starting means inside (0, 1), as binomial's.
quasi <- function(link = identity, variance = constant)
{
	v <- .glm.link.name(substitute(variance))
	start <- if(identical(v, "mu(1-mu)")) function(y, w) (w * y + 0.5) / (w + 1)
		else function(y, w) y + 0.1 * (y == 0)
	.glm.family("Quasi-likelihood", .glm.link.name(substitute(link)), v, start, F)
}

family <- function(object, ...) UseMethod("family")

family.glm <- function(object, ...) object$family

print.family <- function(x, ...)
{
	cat(x$family[1], "family\n\n")
	cat("Link function:", x$family[2], "\n")
	cat("Variance function:", x$family[3], "\n")
	invisible(x)
}

glm.control <- function(epsilon = 0.0001, maxit = 10, trace = F, ...)
{
	if(!is.numeric(epsilon) || length(epsilon) != 1 || is.na(epsilon) || epsilon <= 0)
		stop("epsilon must be one positive number")
	if(!is.numeric(maxit) || length(maxit) != 1 || is.na(maxit) || maxit < 1)
		stop("maxit must be one number, at least 1")
	list(epsilon = epsilon, maxit = maxit, trace = as.logical(trace))
}

# ---- the fit ---------------------------------------------------------------------

# Iteratively reweighted least squares of y on X: each step the weighted fit
# of the working response; converged when the deviance changes by less than
# epsilon relative to itself.  The deviance settles long before the
# coefficients and the weights behind the standard errors do, so the
# steps go on (a few at most) until the linear predictor stops moving.
# Its errors are raised in the caller's frame, so that they name the
# user's call.
.glm.fit <- function(X, y, w, offset, family, control, start = NULL, mu = NULL)
{
	n <- length(y)
	off <- if(is.null(offset)) rep(0, n) else offset
	if(!is.null(start)) {
		if(length(start) != ncol(X))
			eval(call("stop", paste("start has length", length(start), "but the model",
				ncol(X), "coefficients")), local = sys.parent())
		eta <- as.vector(unclass(X) %*% start) + off
		mu <- family$inverse(eta)
	}
	else {
		if(is.null(mu)) mu <- family$start(y, w)
		eta <- family$link(mu)
	}
	dev.old <- sum(family$deviance(y, mu, w))
	converged <- F
	iter <- settling <- 0
	while(iter < control$maxit) {
		iter <- iter + 1
		d <- family$deriv(mu)
		z <- eta - off + (y - mu) * d
		ww <- w / (family$variance(mu) * d^2)
		fit <- .lm.wfit(X, z, ww)
		eta.old <- eta
		eta <- fit$fitted.values + off
		mu <- family$inverse(eta)
		dev <- sum(family$deviance(y, mu, w))
		if(control$trace) cat("GLM    linear loop", iter, ": deviance =", format(dev), "\n")
		if(is.na(dev))
			eval(quote(stop("the deviance became NA; the starting values or the link do not suit the data")),
				local = sys.parent())
		if(!converged) converged <- abs(dev - dev.old) <= control$epsilon * (abs(dev) + control$epsilon)
		if(converged) {
			# Settled when the step moved no linear predictor by more than
			# 1e-9 of the largest; a fit that diverges (separated data)
			# gets a few steps only.
			moved <- max(abs(eta - eta.old))
			if(is.na(moved) || moved <= 1e-9 * max(abs(eta)) || settling >= 4) break
			settling <- settling + 1
		}
		dev.old <- dev
	}
	d <- family$deriv(mu)
	fit$residuals <- (y - mu) * d
	names(fit$residuals) <- names(y)
	fit$fitted.values <- mu
	names(fit$fitted.values) <- names(y)
	fit$linear.predictors <- eta
	fit$deviance <- dev
	fit$iter <- iter
	fit$converged <- converged
	fit$weights <- ww
	fit$prior.weights <- w
	fit$df.residual <- sum(w != 0) - fit$rank
	fit
}

# A family given by name, generator or object, as the object; a message
# (which the fit raises, so that the error names it) when it is none.
.glm.family.object <- function(family)
{
	if(is.character(family)) {
		f <- if(length(family) == 1 && !is.na(family) && exists(family)) get(family)
		if(!is.function(f))
			return(paste("family \"", paste(family, collapse = " "), "\" is not known: give a family such as ",
				"binomial, poisson or gaussian", sep = ""))
		family <- f
	}
	if(is.function(family)) family <- family()
	if(!inherits(family, "family")) "family is not a family object"
	else family
}

# The response y (doubles named by the rows) and prior weights w of a
# model frame as the family reads them, with problem the message of what
# the frame or the family does not allow (else NULL); the fit raises it.
.glm.response <- function(family, m)
{
	yv <- model.response(m)
	w <- model.weights(m)
	problem <- .lm.check(m, yv, w)
	if(!is.null(problem)) return(list(problem = problem))
	if(is.null(w)) w <- rep(1, NROW(yv))
	if(family$family[1] == "Binomial") {
		# Successes and failures, a factor (its first level that occurs
		# failure, every other success), or proportions whose trials are
		# the weights.
		if(length(dim(yv)) == 2) {
			if(ncol(yv) != 2) return(list(problem = "a binomial response matrix must have two columns, successes and failures"))
			trials <- yv[, 1] + yv[, 2]
			yv <- ifelse(trials > 0, yv[, 1] / trials, 0)
			w <- w * trials
		}
		else if(is.factor(yv)) {
			codes <- as.integer(unclass(yv))
			yv <- as.numeric(codes != min(codes, na.rm = T))
		}
		else if(is.logical(yv)) yv <- as.numeric(yv)
		if(any(is.na(yv) | yv < 0 | yv > 1))
			return(list(problem = "a binomial response must lie between 0 and 1"))
	}
	else {
		if(mode(yv) != "numeric") return(list(problem = "the response is not numeric"))
		if(length(dim(yv))) return(list(problem = "a matrix response is only for the binomial family"))
		if(family$family[1] == "Poisson" && any(yv < 0))
			return(list(problem = "negative values not allowed for the Poisson family"))
		if(any(family$family[1] == c("Gamma", "Inverse Gaussian")) && any(yv <= 0))
			return(list(problem = paste("non-positive values not allowed for the", family$family[1], "family")))
	}
	yv <- as.double(yv)
	names(yv) <- attr(m, "row.names")
	list(y = yv, w = w, problem = NULL)
}

glm <- function(formula, family = gaussian, data, weights, subset, na.action, start = NULL,
	control = glm.control(...), offset, model = F, x = F, y = T, contrasts = NULL, ...)
{
	call <- match.call()
	family <- .glm.family.object(family)
	if(is.character(family)) stop(family)
	m <- .lm.frame(call, c("formula", "data", "weights", "subset", "na.action", "offset"),
		sys.parent())
	Terms <- .model.predvars(attr(m, "terms"), m)
	off <- model.offset(m)
	r <- .glm.response(family, m)
	if(!is.null(r$problem)) stop(r$problem)
	yv <- r$y
	w <- r$w
	rn <- attr(m, "row.names")
	n <- length(yv)
	if(!is.null(off) && length(off) != n)
		stop(paste("offset has length", length(off), "but the response", n))
	X <- .lm.model.matrix(Terms, m, contrasts)
	fit <- .glm.fit(X, yv, w, off, family, control, start)
	if(!fit$converged)
		warning(paste("Linear convergence not obtained in", control$maxit, "iterations"))
	if(family$family[1] == "Binomial") {
		mu <- fit$fitted.values
		if(any(mu < 1e-10 | mu > 1 - 1e-10))
			warning("fitted probabilities of 0 or 1 occurred")
	}
	# The null model: the intercept alone (or the offset alone), same family.
	intercept <- attr(Terms, "intercept")
	fit$null.deviance <- if(intercept)
		.glm.fit(matrix(1, n, 1, dimnames = list(rn, "(Intercept)")), yv, w, off, family,
			glm.control(control$epsilon, max(control$maxit, 25)))$deviance
	else sum(family$deviance(yv, family$inverse(if(is.null(off)) rep(0, n) else off), w))
	fit$df.null <- sum(w != 0) - intercept
	fit$assign <- attr(X, "assign")
	fit$contrasts <- attr(X, "contrasts")
	fit$xlevels <- .lm.xlevels(m)
	fit$terms <- Terms
	fit$call <- call
	fit$family <- family
	fit$control <- control
	if(!is.null(off)) fit$offset <- off
	if(model) fit$model <- m
	if(x) fit$x <- X
	if(y) fit$y <- yv
	oldClass(fit) <- c("glm", "lm")
	fit
}

# ---- printing and summary --------------------------------------------------------

deviance.glm <- function(object, ...) object$deviance

print.glm <- function(x, ...)
{
	.lm.print.call(x$call)
	cat("\nCoefficients:\n")
	print(x$coefficients, ...)
	cat("\nDegrees of Freedom:", length(x$residuals), "Total;", x$df.residual, "Residual\n")
	p <- length(x$coefficients)
	if(x$rank < p)
		cat(p - x$rank, if(p - x$rank == 1) "coefficient" else "coefficients",
			"not defined because of singularities\n")
	cat("Residual Deviance:", format(x$deviance), "\n")
	invisible(x)
}

# The dispersion: fixed at 1 for the binomial and Poisson families, else
# the Pearson statistic over the residual degrees of freedom.
.glm.dispersion <- function(object)
{
	if(object$family$fixed.dispersion) return(1)
	rdf <- object$df.residual
	if(rdf <= 0) return(NaN)
	sum(object$weights * object$residuals^2) / rdf
}

summary.glm <- function(object, dispersion = NULL, correlation = T, ...)
{
	if(is.null(dispersion)) dispersion <- .glm.dispersion(object)
	rdf <- object$df.residual
	if(rdf <= 0 && !object$family$fixed.dispersion)
		warning("no residual degrees of freedom: the dispersion and standard errors are NaN")
	cov <- .lm.cov.unscaled(object)
	est <- object$coefficients[!is.na(object$coefficients)]
	se <- sqrt(dispersion * diag(cov))
	tval <- est / se
	coef <- cbind(est, se, tval)
	dimnames(coef) <- list(names(est), c("Value", "Std. Error", "t value"))
	value <- list(call = object$call, terms = object$terms,
		deviance.resid = residuals.glm(object, "deviance"), coefficients = coef,
		dispersion = dispersion, df = c(object$rank, rdf, length(object$coefficients)),
		deviance = object$deviance, null.deviance = object$null.deviance,
		df.residual = rdf, df.null = object$df.null, iter = object$iter, family = object$family,
		cov.unscaled = cov)
	if(correlation) value$correlation <- .lm.correlation(cov)
	class(value) <- "summary.glm"
	value
}

print.summary.glm <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	.lm.print.head(x, x$deviance.resid, x$df.residual, "Deviance Residuals:", digits)
	cat("\n(Dispersion Parameter for", x$family$family[1], "family taken to be",
		format(signif(x$dispersion, digits)), ")\n\n")
	cat("    Null Deviance:", format(signif(x$null.deviance, digits)), "on", x$df.null,
		"degrees of freedom\n\n")
	cat("Residual Deviance:", format(signif(x$deviance, digits)), "on", x$df.residual,
		"degrees of freedom\n\n")
	cat("Number of Fisher Scoring Iterations:", x$iter, "\n")
	invisible(x)
}

# ---- residuals and predictions ---------------------------------------------------

residuals.glm <- function(object, type = c("deviance", "pearson", "working", "response"), ...)
{
	type <- match.arg(type)
	mu <- object$fitted.values
	y <- mu + object$residuals / object$family$deriv(mu)
	if(!is.null(object$y)) y <- object$y
	w <- object$prior.weights
	switch(type,
		working = object$residuals,
		response = y - mu,
		pearson = (y - mu) * sqrt(w / object$family$variance(mu)),
		deviance = sign(y - mu) * sqrt(pmax(object$family$deviance(y, mu, w), 0)))
}

predict.glm <- function(object, newdata, type = c("link", "response", "terms"), se.fit = F, ...)
{
	type <- match.arg(type)
	scale <- sqrt(.glm.dispersion(object))
	if(type == "terms")
		return(if(missing(newdata)) .lm.predict(object, NULL, "terms", se.fit, scale)
			else .lm.predict(object, newdata, "terms", se.fit, scale))
	if(missing(newdata) && !se.fit)
		return(if(type == "link") object$linear.predictors else object$fitted.values)
	p <- if(missing(newdata)) .lm.predict(object, NULL, "response", T, scale)
		else .lm.predict(object, newdata, "response", T, scale)
	if(type == "response") {
		mu <- object$family$inverse(p$fit)
		p$se.fit <- p$se.fit / abs(object$family$deriv(mu))
		p$fit <- mu
	}
	if(!se.fit) return(p$fit)
	p
}

# ---- analysis of deviance --------------------------------------------------------

anova.glm <- function(object, ..., test = c("none", "Chisq", "F", "Cp"))
{
	test <- match.arg(test)
	if(length(list(...))) return(anova.glmlist(c(list(object), list(...)), test = test))
	labels <- attr(object$terms, "term.labels")
	X <- model.matrix(object)
	tt <- .lm.column.terms(object$assign, labels)
	y <- object$y
	if(is.null(y)) y <- object$fitted.values + object$residuals / object$family$deriv(object$fitted.values)
	w <- object$prior.weights
	nt <- length(labels)
	dev <- rdf <- numeric(nt + 1)
	dev[1] <- object$null.deviance
	rdf[1] <- object$df.null
	control <- object$control
	for(i in seq(length = nt)) {
		if(i == nt) {
			dev[i + 1] <- object$deviance
			rdf[i + 1] <- object$df.residual
			next
		}
		cols <- seq(along = tt)[tt <= i]
		fit <- .glm.fit(X[, cols, drop = F], y, w, object$offset, object$family, control)
		dev[i + 1] <- fit$deviance
		rdf[i + 1] <- fit$df.residual
	}
	df <- c(NA, -diff(rdf))
	ddev <- c(NA, -diff(dev))
	table <- data.frame(Df = df, Deviance = ddev, "Resid. Df" = rdf, "Resid. Dev" = dev,
		row.names = c("NULL", labels))
	names(table) <- c("Df", "Deviance", "Resid. Df", "Resid. Dev")
	disp <- .glm.dispersion(object)
	if(test == "Chisq") table[["Pr(Chi)"]] <- .pchisq.upper(ddev / disp, df)
	else if(test == "F") {
		f <- ddev / df / disp
		table[["F Value"]] <- f
		table[["Pr(F)"]] <- .lm.p.F(f, df, object$df.residual)
	}
	else if(test == "Cp") table[["Cp"]] <- dev + 2 * disp * (sum(w != 0) - rdf)
	.anova.table(table, c("Analysis of Deviance Table\n",
		paste(object$family$family[1], " model\n", sep = ""),
		paste("Response: ", deparse(formula(object)[[2]]), "\n", sep = ""),
		"Terms added sequentially (first to last)\n"))
}

# Nested fits compared in the order given, each against the one before;
# the dispersion is that of the largest model (the fewest residual df).
anova.glmlist <- function(object, ..., test = c("none", "Chisq", "F", "Cp"))
{
	test <- match.arg(test)
	fits <- object
	nm <- length(fits)
	if(!all(sapply(fits, inherits, "glm"))) .anova.stop("anova of several fits needs glm fits only")
	n <- sapply(fits, function(f) length(f$residuals))
	if(any(n != n[1])) .anova.stop("the models were not all fitted to the same number of observations")
	fam <- sapply(fits, function(f) f$family$family[1])
	if(any(fam != fam[1])) .anova.stop("the models were not all fitted with the same family")
	problem <- .anova.fits.problem(fits)
	if(!is.null(problem)) .anova.stop(problem)
	rdf <- sapply(fits, function(f) f$df.residual)
	dev <- sapply(fits, function(f) f$deviance)
	forms <- sapply(fits, function(f) paste(deparse(formula(f)[[3]]), collapse = ""))
	df <- c(NA, -diff(rdf))
	ddev <- c(NA, -diff(dev))
	big <- order(rdf)[1]
	disp <- .glm.dispersion(fits[[big]])
	test.labels <- c("", paste(forms[-nm], "vs", forms[-1]))
	table <- data.frame(Terms = forms, "Resid. Df" = rdf, "Resid. Dev" = dev, Test = test.labels, Df = df,
		Deviance = ddev, row.names = as.character(seq(length = nm)))
	names(table) <- c("Terms", "Resid. Df", "Resid. Dev", "Test", "Df", "Deviance")
	if(test == "Chisq") table[["Pr(Chi)"]] <- .pchisq.upper(abs(ddev) / disp, abs(df))
	else if(test == "F") {
		f <- ddev / df / disp
		table[["F Value"]] <- f
		table[["Pr(F)"]] <- .lm.p.F(f, abs(df), rdf[big])
	}
	else if(test == "Cp") {
		w <- fits[[1]]$prior.weights
		table[["Cp"]] <- dev + 2 * disp * (sum(w != 0) - rdf)
	}
	.anova.table(table, c("Analysis of Deviance Table\n",
		paste(fam[1], " model\n", sep = ""),
		paste("Response: ", deparse(formula(fits[[1]])[[2]]), "\n", sep = "")))
}
