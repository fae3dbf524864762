# Generalized additive models: gam fits a parametric part plus smoothing-
# spline terms s() by backfitting, inside local scoring for any glm family,
# with its control list, print, summary, anova and predict methods.

gam.control <- function(epsilon = 0.0001, bf.epsilon = 0.00001, maxit = 10, bf.maxit = 50, trace = F, ...)
{
	one <- function(v, name, least)
		if(!is.numeric(v) || length(v) != 1 || is.na(v) || v < least)
			stop(paste(name, "must be one number, at least", least))
	one(epsilon, "epsilon", 0)
	one(bf.epsilon, "bf.epsilon", 0)
	one(maxit, "maxit", 1)
	one(bf.maxit, "bf.maxit", 1)
	if(epsilon == 0 || bf.epsilon == 0) stop("epsilon and bf.epsilon must be positive")
	list(epsilon = as.double(epsilon), bf.epsilon = as.double(bf.epsilon), maxit = as.integer(maxit),
		bf.maxit = as.integer(bf.maxit), trace = as.logical(trace))
}

# A smoothing-spline term of a gam formula: x itself (its linear part is a
# column of the model matrix) carrying the degrees of freedom (df = the
# smoother's trace less 1) or the penalty spar (0: matched to df).  gam
# lends it to its formula as s, with the data, rather than defining s for
# the whole session, where it would clash with users' own functions s.
.gam.s <- function(x, df = 4, spar = 0)
{
	if(!is.numeric(x)) stop("s() needs a numeric variable")
	if(!is.numeric(df) || length(df) != 1 || is.na(df) || df <= 1)
		stop("df of an s() term must be one number above 1")
	if(!is.numeric(spar) || length(spar) != 1 || is.na(spar) || spar < 0)
		stop("spar of an s() term must be one number not below 0")
	x <- as.double(x)
	attr(x, "df") <- as.double(df)
	attr(x, "spar") <- as.double(spar)
	x
}

# The data of a gam formula as a list, with s() defined in it.  Without
# data, the variables the expressions name are taken from the frame of
# gam's caller, where the model frame would have found them.
.gam.data <- function(data, exprs = NULL, frame = NULL)
{
	if(is.null(data)) {
		data <- list()
		for(v in unique(unlist(lapply(exprs, .gam.names))))
			if(exists(v, frame = frame)) data[[v]] <- get(v, frame = frame)
	}
	else data <- as.list(data)
	data$s <- .gam.s
	data
}

# The names an expression uses as variables (not those it calls).
.gam.names <- function(e)
{
	if(is.name(e)) as.character(e)
	else if(is.call(e)) unlist(lapply(as.list(e)[-1], .gam.names))
	else NULL
}

# The smooth terms of a frame: for each, its label, its column of X, the
# distinct values and the match of every row to them.
.gam.smooths <- function(Terms, m, X)
{
	sv <- attr(Terms, "specials")$s
	labels <- names(m)[sv]
	cols <- match(labels, dimnames(X)[[2]])
	out <- vector("list", length(sv))
	for(j in seq(along = sv)) {
		x <- m[[sv[j]]]
		ux <- sort(unique(as.double(x)))
		if(length(ux) < 4)
			stop(paste("the term ", labels[j], " has ", length(ux),
				" distinct values: a smooth needs at least 4", sep = ""))
		out[[j]] <- list(label = labels[j], column = cols[j], x = ux, match = match(as.double(x), ux),
			df = attr(x, "df"), spar = attr(x, "spar"))
	}
	names(out) <- labels
	out
}

# One backfit of the working response z with weights ww, the smooths of the
# previous fit as starting values.
.gam.backfit <- function(X, z, ww, sm, spar, df, smooths, control)
{
	n <- nrow(X)
	p <- ncol(X)
	q <- length(sm)
	qq <- max(q, 1)
	if(q == 0) {
		# No term: one slot of each, which the backfit does not read.
		which <- as.integer(1)
		nef <- as.integer(n)
		match <- seq(length = n)
	}
	else {
		which <- as.integer(sapply(sm, function(t) t$column))
		nef <- as.integer(sapply(sm, function(t) length(t$x)))
		match <- as.integer(unlist(lapply(sm, function(t) t$match)))
	}
	.Fortran("bakfit", F, as.double(X), ctl = as.integer(c(n, p, q, 1, 0, control$bf.maxit, 0)),
		as.double(z), as.double(ww), which, spar = as.double(c(spar, 0)[1:qq]),
		df = as.double(c(df, 0)[1:qq]), match, nef, pfit = double(n),
		smooths = as.double(c(smooths, double(n))[1:(n * qq)]), eta = double(n), beta = double(p),
		var = double(n * qq), as.double(control$bf.epsilon), qr = double(n * p), qraux = double(p),
		pivot = integer(p), double(qq + 29 * n + 2 * p + 49))
}

gam <- function(formula, family = gaussian, data, weights, subset, na.action, start, control = gam.control(...),
	trace = F, ...)
{
	call <- match.call()
	family <- .glm.family.object(family)
	if(is.character(family)) stop(family)
	if(trace) control$trace <- T
	Terms <- if(missing(data)) terms(formula, specials = c("s", "lo"))
		else terms(formula, specials = c("s", "lo"), data = data)
	if(length(attr(Terms, "specials")$lo))
		stop("lo() terms are not available in gam yet; use s() terms")
	fcall <- call
	fcall$formula <- Terms
	fcall$data <- if(missing(data))
		.gam.data(NULL, c(as.list(attr(Terms, "variables")), list(call$weights, call$subset)), sys.parent())
		else .gam.data(data)
	m <- .lm.frame(fcall, c("formula", "data", "weights", "subset", "na.action"), sys.parent())
	r <- .glm.response(family, m)
	if(!is.null(r$problem)) stop(r$problem)
	yv <- r$y
	w <- as.double(r$w)
	rn <- attr(m, "row.names")
	n <- length(yv)
	Terms <- .model.predvars(Terms, m)
	X <- .lm.model.matrix(Terms, m, NULL)
	sm <- .gam.smooths(Terms, m, X)
	q <- length(sm)
	target <- as.double(unlist(lapply(sm, function(t) t$df)))
	spar <- as.double(unlist(lapply(sm, function(t) t$spar)))
	df <- target
	given <- spar > 0
	smooths <- double(n * q)
	mu <- if(missing(start)) family$start(yv, w) else family$inverse(as.double(start))
	eta <- family$link(mu)
	gaussian.identity <- family$family[1] == "Gaussian" && family$family[2] == "Identity"
	dev.old <- sum(family$deviance(yv, mu, w))
	converged <- F
	iter <- 0
	while(iter < control$maxit) {
		iter <- iter + 1
		d <- family$deriv(mu)
		z <- eta + (yv - mu) * d
		ww <- w/(family$variance(mu) * d^2)
		# A term whose degrees of freedom drifted by more than 5% under the
		# new weights searches its penalty again.
		if(iter > 1) spar[!given & abs(target - df) > 0.05 * df] <- 0
		bf <- .gam.backfit(X, z, ww, sm, spar, target, smooths, control)
		spar <- bf$spar[seq(length = q)]
		df <- bf$df[seq(length = q)]
		smooths <- bf$smooths[seq(length = n * q)]
		eta <- bf$eta
		mu <- family$inverse(eta)
		dev <- sum(family$deviance(yv, mu, w))
		if(control$trace) cat("GAM    local scoring", iter, ": deviance =", format(dev), "\n")
		if(is.na(dev)) stop("the deviance became NA; the link does not suit the data")
		if(gaussian.identity || abs(dev - dev.old) <= control$epsilon * (abs(dev) + control$epsilon)) {
			converged <- T
			break
		}
		dev.old <- dev
	}
	if(!converged) warning(paste("Local scoring convergence not obtained in", control$maxit, "iterations"))
	labels <- names(sm)
	d <- family$deriv(mu)
	beta <- bf$beta
	names(beta) <- dimnames(X)[[2]]
	fit <- list(coefficients = beta, smooth = matrix(smooths, n, q, dimnames = list(rn, labels)),
		var = matrix(bf$var[seq(length = n * q)], n, q, dimnames = list(rn, labels)),
		nl.df = df - 1, spar = spar, residuals = (yv - mu) * d, fitted.values = mu,
		linear.predictors = eta, additive.predictors = eta, deviance = dev, rank = bf$ctl[7],
		iter = iter, bf.iter = bf$ctl[5], converged = converged, weights = ww, prior.weights = w,
		y = yv, df.residual = sum(w != 0) - bf$ctl[7] - sum(df - 1))
	names(fit$residuals) <- names(fit$fitted.values) <- names(fit$linear.predictors) <- rn
	intercept <- attr(Terms, "intercept")
	fit$null.deviance <- sum(family$deviance(yv, if(intercept) rep(sum(w * yv)/sum(w), n)
		else family$inverse(rep(0, n)), w))
	fit$df.null <- sum(w != 0) - intercept
	fit$assign <- attr(X, "assign")
	fit$terms <- Terms
	fit$call <- call
	fit$family <- family
	fit$control <- control
	fit$smooth.terms <- sm
	fit$X <- X
	fit$model <- m
	fit$z <- z
	fit$pfit <- bf$pfit
	class(fit) <- c("gam", "glm", "lm")
	fit
}

print.gam <- function(x, ...)
{
	.lm.print.call(x$call)
	cat("\nDegrees of Freedom:", length(x$residuals), "total;", format(round(x$df.residual, 2)), "Residual\n")
	cat("Residual Deviance:", format(x$deviance), "\n")
	invisible(x)
}

# The nonparametric effect of each smooth term: the rise of the deviance
# when the term is reduced to its linear part, on its nonlinear degrees of
# freedom; an F ratio over the dispersion when it is estimated, a chi-square
# when the family fixes it.
.gam.npar <- function(object)
{
	sm <- object$smooth.terms
	q <- length(sm)
	if(q == 0) return(NULL)
	fam <- object$family
	y <- object$y
	w <- object$prior.weights
	disp <- .glm.dispersion(object)
	stat <- double(q)
	for(j in 1:q) {
		rest <- sm[-j]
		spar <- object$spar[-j]
		fit <- .gam.refit(object, rest, spar)
		stat[j] <- (fit$deviance - object$deviance)/disp
	}
	npdf <- object$nl.df
	if(fam$fixed.dispersion) {
		table <- data.frame(npdf, stat, 1 - pchisq(stat, npdf))
		names(table) <- c("Npar Df", "Npar Chisq", "P(Chi)")
	}
	else {
		f <- stat/npdf
		table <- data.frame(npdf, f, .lm.p.F(f, npdf, object$df.residual))
		names(table) <- c("Npar Df", "Npar F", "Pr(F)")
	}
	row.names(table) <- names(sm)
	table
}

# The fit of the same model with only the smooth terms sm at the penalties
# spar (held fixed), by local scoring from the fit's own predictor.
.gam.refit <- function(object, sm, spar)
{
	fam <- object$family
	y <- object$y
	w <- object$prior.weights
	X <- object$X
	n <- length(y)
	control <- object$control
	mu <- object$fitted.values
	eta <- object$linear.predictors
	dev.old <- sum(fam$deviance(y, mu, w))
	smooths <- double(n * length(sm))
	for(iter in 1:max(control$maxit, 25)) {
		d <- fam$deriv(mu)
		z <- eta + (y - mu) * d
		ww <- w/(fam$variance(mu) * d^2)
		bf <- .gam.backfit(X, z, ww, sm, spar, double(length(sm)), smooths, control)
		smooths <- bf$smooths[seq(length = n * length(sm))]
		eta <- bf$eta
		mu <- fam$inverse(eta)
		dev <- sum(fam$deviance(y, mu, w))
		if(abs(dev - dev.old) <= control$epsilon * (abs(dev) + control$epsilon)) break
		dev.old <- dev
	}
	list(deviance = dev)
}

summary.gam <- function(object, ...)
{
	beta <- object$coefficients
	value <- list(call = object$call, family = object$family, coefficients = beta,
		dispersion = .glm.dispersion(object), deviance = object$deviance, df.residual = object$df.residual,
		null.deviance = object$null.deviance, df.null = object$df.null, iter = object$iter,
		residuals = residuals.glm(object, "deviance"), anova = .gam.npar(object))
	class(value) <- "summary.gam"
	value
}

print.summary.gam <- function(x, digits = 4, ...)
{
	.lm.print.call(x$call)
	cat("\nDeviance Residuals:\n")
	r <- quantile(x$residuals)
	names(r) <- c("Min", "1Q", "Median", "3Q", "Max")
	print(signif(r, digits))
	cat("\n(Dispersion Parameter for", x$family$family[1], "family taken to be",
		format(signif(x$dispersion, digits)), ")\n")
	cat("\n    Null Deviance:", format(signif(x$null.deviance, digits)), "on", x$df.null,
		"degrees of freedom\n")
	cat("Residual Deviance:", format(signif(x$deviance, digits)), "on", format(round(x$df.residual, 2)),
		"degrees of freedom\n")
	cat("\nNumber of Local Scoring Iterations:", x$iter, "\n")
	cat("\nParametric coefficients:\n")
	print(signif(x$coefficients, digits))
	if(!is.null(x$anova)) {
		cat("\nNonparametric effects:\n")
		a <- x$anova
		for(v in names(a)) a[[v]] <- signif(a[[v]], digits)
		print(a)
	}
	invisible(x)
}

anova.gam <- function(object, ..., test = c("none", "Chisq", "F", "Cp"))
{
	test <- match.arg(test)
	more <- list(...)
	if(length(more)) return(anova.glmlist(c(list(object), more), test = test))
	a <- .gam.npar(object)
	if(is.null(a)) stop("the model has no smooth terms to test")
	.anova.table(a, c("Nonparametric effects of the smooth terms\n",
		paste("Response: ", deparse(formula(object)[[2]]), "\n", sep = "")))
}

# The nonlinear part of smooth term j at new values x: the term's spline at
# its penalty, refitted to its partial residuals at the fit, less the same
# weighted line; linear past the ends.
.gam.smooth.at <- function(object, j, x)
{
	t <- object$smooth.terms[[j]]
	n <- length(object$y)
	f <- object$smooth[, j]
	partial <- object$z - object$linear.predictors + f
	# The backfit's weights are not normalised; smooth.spline's have mean 1.
	ww <- object$weights
	sums <- function(v, t, n) .Fortran("pack", n, length(t$x), as.integer(t$match), as.double(v),
		sums = double(length(t$x) + 1))$sums[seq(along = t$x)]
	wd <- sums(ww, t, n)
	sp <- smooth.spline(as.double(unclass(object$X)[, t$column]), as.double(partial), as.double(ww), spar = object$spar[j]/mean(wd[wd > 0]))
	fd <- sums(ww * f, t, n)/ifelse(wd > 0, wd, 1)
	# The smooth is the spline less a weighted line: find that line.
	line <- sp$y - fd
	b <- .lm.wfit(cbind(1, t$x), line, wd)$coefficients
	predict(sp, x)$y - (b[1] + b[2] * x)
}

# Standard errors of predictions: the parametric part's from the
# covariance of the weighted fit, each smooth's from its variance factors
# (taken at the fitted rows, interpolated in the term's variable elsewhere,
# held at the end values beyond them), both times the dispersion.
.gam.variances <- function(object, X, newrows)
{
	sm <- object$smooth.terms
	V <- matrix(0, nrow(X), length(sm))
	for(j in seq(along = sm)) {
		if(!newrows) V[, j] <- object$var[, j]
		else {
			x <- as.double(unclass(object$X)[, sm[[j]]$column])
			o <- order(x)
			keep <- !duplicated(x[o])
			V[, j] <- approx(x[o][keep], object$var[o, j][keep], as.double(unclass(X)[, sm[[j]]$column]),
				rule = 2)$y
		}
	}
	Xw <- unclass(object$X) * sqrt(object$weights)
	cov <- .lm.cov.unscaled(list(qr = qr(Xw), coefficients = object$coefficients))
	list(cov = cov, smooth = V, dispersion = .glm.dispersion(object))
}

predict.gam <- function(object, newdata, type = c("link", "response", "terms"), se.fit = F, ...)
{
	type <- match.arg(type)
	if(!is.logical(se.fit) || length(se.fit) != 1 || is.na(se.fit)) stop("se.fit must be T or F")
	if(missing(newdata)) {
		if(!se.fit && type == "link") return(object$linear.predictors)
		if(!se.fit && type == "response") return(object$fitted.values)
		X <- object$X
		S <- object$smooth
	}
	else {
		X <- .lm.newdata.matrix(object, .gam.data(newdata))$X
		sm <- object$smooth.terms
		S <- matrix(0, nrow(X), length(sm), dimnames = list(dimnames(X)[[1]], names(sm)))
		for(j in seq(along = sm)) S[, j] <- .gam.smooth.at(object, j, as.double(unclass(X)[, sm[[j]]$column]))
	}
	beta <- object$coefficients
	if(se.fit) {
		v <- .gam.variances(object, X, !missing(newdata))
		cols <- match(dimnames(v$cov)[[1]], names(beta))
		# x' C x over the columns cols of the rows of X
		quad <- function(X, cols, C) {
			Xk <- unclass(X)[, cols, drop = F]
			rowSums((Xk %*% C) * Xk)
		}
		value <- list(residual.scale = sqrt(v$dispersion), df = object$df.residual)
	}
	if(type != "terms") {
		eta <- as.vector(unclass(X) %*% beta) + rowSums(S)
		names(eta) <- dimnames(X)[[1]]
		fit <- if(type == "link") eta else object$family$inverse(eta)
		if(!se.fit) return(fit)
		se <- sqrt(v$dispersion * (quad(X, cols, v$cov) + rowSums(v$smooth)))
		if(type == "response") se <- se/abs(object$family$deriv(fit))
		names(se) <- names(fit)
		return(c(list(fit = fit, se.fit = se), value))
	}
	labels <- attr(object$terms, "term.labels")
	tt <- .lm.column.terms(object$assign, labels)
	fit <- matrix(0, nrow(X), length(labels), dimnames = list(dimnames(X)[[1]], labels))
	se <- fit
	for(i in seq(along = labels)) {
		j <- seq(along = tt)[tt == i]
		fit[, i] <- unclass(X)[, j, drop = F] %*% beta[j]
		k <- match(labels[i], dimnames(S)[[2]])
		if(!is.na(k)) fit[, i] <- fit[, i] + S[, k]
		if(se.fit) {
			jj <- match(names(beta)[j], dimnames(v$cov)[[1]])
			jj <- jj[!is.na(jj)]
			part <- if(length(jj)) quad(X, cols[jj], v$cov[jj, jj, drop = F]) else 0
			se[, i] <- sqrt(v$dispersion * (part + if(is.na(k)) 0 else v$smooth[, k]))
		}
	}
	attr(fit, "constant") <- if(attr(object$terms, "intercept")) beta[1] else 0
	if(!se.fit) return(fit)
	c(list(fit = fit, se.fit = se), value)
}

preplot <- function(object, ...)
UseMethod("preplot")

# The curves of the terms at the fitted rows, sorted by each term's
# variable, for plotting.
preplot.gam <- function(object, ...)
{
	tm <- predict.gam(object, type = "terms")
	labels <- dimnames(tm)[[2]]
	m <- object$model
	out <- vector("list", length(labels))
	names(out) <- labels
	for(i in seq(along = labels)) {
		x <- m[[labels[i]]]
		o <- order(as.double(x))
		out[[i]] <- list(x = x[o], y = tm[o, i], xlab = labels[i], ylab = labels[i])
	}
	out
}
