# Linear models: lm over the least-squares road of the decomposition, with
# its printing, summary, analysis of variance tables, predictions and the
# extractors; aov as an lm with its own summary.  Shared by glm: the
# weighted fit of a model matrix (.lm.wfit) and the inverse of R.

# ---- the fit ---------------------------------------------------------------------

# The weighted least-squares fit of y on the model matrix X (offset already
# taken from y by the caller or given here): the components of an lm.
.lm.wfit <- function(X, y, w = NULL, offset = NULL, tol = 1e-07)
{
	n <- nrow(X)
	p <- ncol(X)
	ymat <- y
	if(length(dim(ymat)) == 0) dim(ymat) <- c(length(ymat), 1)
	ny <- ncol(ymat)
	if(!is.null(offset)) ymat <- ymat - offset
	storage.mode(ymat) <- "double"
	xnames <- dimnames(X)[[2]]
	Xd <- unclass(X)
	attributes(Xd) <- list(dim = c(n, p))
	storage.mode(Xd) <- "double"
	if(!is.null(w)) {
		sw <- sqrt(as.double(w))
		z <- .Call("s_dqrls", Xd * sw, ymat * sw, as.double(tol))
	}
	else z <- .Call("s_dqrls", Xd + 0, ymat, as.double(tol))
	rank <- z[[8]]
	pivot <- z[[2]]
	b <- matrix(z[[4]], p, ny)
	coef <- matrix(NA, p, ny)
	kept <- pivot[seq(length = rank)]
	if(rank > 0) coef[kept, ] <- b[seq(length = rank), , drop = F]
	if(is.null(w)) {
		resid <- matrix(z[[5]], n, ny)
		fit <- ymat - resid
	}
	else {
		# Rows of weight 0 are left out of the fit but keep their fitted
		# values and residuals.
		# All columns kept in their order (the full-rank fit): X as it is.
		Xk <- if(rank == p && all(kept == seq(length = p))) Xd else Xd[, kept, drop = F]
		fit <- Xk %*% b[seq(length = rank), , drop = F]
		resid <- ymat - fit
	}
	if(!is.null(offset)) fit <- fit + offset
	effects <- matrix(z[[6]], n, ny)
	decomposition <- z[[1]]
	dimnames(decomposition) <- list(dimnames(X)[[1]], xnames[pivot])
	enames <- character(n)
	if(rank > 0 && length(xnames)) enames[seq(length = rank)] <- xnames[kept]
	rn <- dimnames(X)[[1]]
	if(ny == 1) {
		coef <- as.vector(coef)
		names(coef) <- xnames
		resid <- as.vector(resid)
		fit <- as.vector(fit)
		names(resid) <- names(fit) <- rn
		effects <- as.vector(effects)
		names(effects) <- enames
	}
	else {
		ynames <- dimnames(y)[[2]]
		dimnames(coef) <- list(xnames, ynames)
		dimnames(resid) <- dimnames(fit) <- list(rn, ynames)
		dimnames(effects) <- list(enames, ynames)
	}
	list(coefficients = coef, residuals = resid, fitted.values = fit, effects = effects,
		rank = rank, df.residual = (if(is.null(w)) n else sum(w != 0)) - rank,
		qr = structure(list(qr = decomposition, rank = rank, qraux = z[[3]], pivot = pivot,
			tol = tol), class = "qr"))
}

# The model matrix of a fit: the intercept column alone for a model with no
# terms, which the design builder does not take.
.lm.model.matrix <- function(Terms, m, contrasts)
{
	if(length(attr(Terms, "term.labels"))) return(model.matrix(Terms, m, contrasts))
	n <- length(attr(m, "row.names"))
	intercept <- attr(Terms, "intercept") > 0
	X <- matrix(1, n, if(intercept) 1 else 0,
		dimnames = list(attr(m, "row.names"), if(intercept) "(Intercept)"))
	attr(X, "assign") <- if(intercept) list("(Intercept)" = 1) else list()
	attr(X, "contrasts") <- list()
	X
}

# The levels of the factors of a model frame, for re-making them in new data.
.lm.xlevels <- function(m)
{
	value <- list()
	for(v in names(m)[-1])
		if(is.factor(m[[v]])) value[[v]] <- levels(m[[v]])
	value
}

# The frame of a model call: the call of the caller made into one of
# model.frame with only the arguments it takes.
.lm.frame <- function(call, keep, where)
{
	.lm.check.names(call, where, sys.parent())
	m <- call
	args <- names(m)
	drop <- seq(along = args)[!is.na(args) & args != "" & is.na(match(args, keep))]
	if(length(drop)) m <- m[-drop]
	m[[1]] <- as.name("model.frame")
	eval(m, where)
}

# The names a formula's variables use.
.formula.names <- function(e)
{
	if(is.name(e)) return(as.character(e))
	if(!is.call(e) || length(e) < 2) return(character(0))
	unlist(lapply(as.list(e)[-1], .formula.names))
}

# Every variable of the formula of a fit's call must be in its data or be
# found from where the fit was called; else the fit (frame fit) stops
# naming the variable, before the model frame is built.
.lm.check.names <- function(call, where, fit)
{
	f <- call$formula
	if(is.null(f)) return(NULL)
	f <- eval(f, where)
	if(!inherits(f, "formula") || inherits(f, "terms")) return(NULL)
	vars <- unique(.formula.names(f[[length(f)]]))
	if(length(f) == 3) vars <- unique(c(.formula.names(f[[2]]), vars))
	vars <- vars[vars != "."]
	data <- if(is.null(call$data)) NULL else eval(call$data, where)
	have <- if(is.list(data)) names(data) else character(0)
	for(v in vars)
		if(is.na(match(v, have)) && !exists(v, frame = where) && !exists(v)) {
			msg <- paste("variable ", v, " of the formula is not ",
				if(is.list(data)) "in data nor ", "found", sep = "")
			eval(call("stop", msg), local = fit)
		}
	NULL
}

# The checks every model fit makes of its frame: a response, rows, numeric
# weights of the right sign and length, a numeric offset, factors with more
# than one level.  The
# message of the first that fails, else NULL: the fit stops with it.
.lm.check <- function(m, y, w)
{
	if(is.null(y)) return("the formula has no response")
	n <- NROW(y)
	if(n == 0) return("no observations to fit (empty data or all rows missing)")
	if(!is.null(w)) {
		if(is.factor(w) || !(is.numeric(w) || is.logical(w)))
			return("the weights are not numeric")
		if(length(w) != n)
			return(paste("weights have length", length(w), "but the response", n))
		if(any(is.na(w))) return("missing values in the weights")
		if(any(w < 0)) return("negative weights not allowed")
		if(all(w == 0)) return("all the weights are 0: there are no observations to fit")
	}
	off <- model.offset(m)
	if(!is.null(off) && (is.factor(off) || !(is.numeric(off) || is.logical(off))))
		return("the offset is not numeric")
	# An infinite value leaves the least-squares problem without a solution.
	if(!is.factor(y) && mode(y) == "numeric") {
		v <- as.vector(unclass(y))
		if(any(abs(v[!is.na(v)]) == Inf)) return(paste("the response", names(m)[1], "has infinite values"))
	}
	for(v in names(m)) {
		x <- m[[v]]
		if(is.factor(x) && length(unique(x[!is.na(x)])) < 2 && v != names(m)[1])
			return(paste("factor", v, "has only one level"))
		if(v != names(m)[1] && !is.factor(x) && mode(x) == "numeric") {
			x <- as.vector(unclass(x))
			if(any(abs(x[!is.na(x)]) == Inf)) return(paste("variable", v, "has infinite values"))
		}
	}
	NULL
}

lm <- function(formula, data, weights, subset, na.action, method = "qr", model = F, x = F,
	y = F, contrasts = NULL, offset, ...)
{
	call <- match.call()
	if(method != "qr" && method != "model.frame")
		stop(paste("method \"", method, "\" is not known; use \"qr\" or \"model.frame\"", sep = ""))
	m <- .lm.frame(call, c("formula", "data", "weights", "subset", "na.action", "offset"),
		sys.parent())
	if(method == "model.frame") return(m)
	Terms <- .model.predvars(attr(m, "terms"), m)
	yv <- model.response(m)
	# is.numeric is false for a matrix: the mode says whether it is numbers.
	if(!is.null(yv) && mode(yv) != "numeric") stop("the response is not numeric")
	w <- model.weights(m)
	off <- model.offset(m)
	problem <- .lm.check(m, yv, w)
	if(!is.null(problem)) stop(problem)
	X <- .lm.model.matrix(Terms, m, contrasts)
	if(!is.null(off) && length(off) != NROW(yv))
		stop(paste("offset has length", length(off), "but the response", NROW(yv)))
	# The tolerance of the decomposition, for designs near singular.
	tol <- list(...)$tol
	fit <- .lm.wfit(X, yv, w, off, if(is.null(tol)) 1e-07 else tol)
	fit$assign <- attr(X, "assign")
	fit$contrasts <- attr(X, "contrasts")
	fit$xlevels <- .lm.xlevels(m)
	fit$terms <- Terms
	fit$call <- call
	if(!is.null(w)) fit$weights <- w
	if(!is.null(off)) fit$offset <- off
	if(!is.null(attr(m, "na.action"))) fit$na.action <- attr(m, "na.action")
	if(model) fit$model <- m
	if(x) fit$x <- X
	if(y) fit$y <- yv
	class(fit) <- "lm"
	fit
}

# ---- extractors ------------------------------------------------------------------

coefficients <- function(object, ...) UseMethod("coef")

resid <- function(object, ...) UseMethod("residuals")

fitted.values <- function(object, ...) UseMethod("fitted")

deviance <- function(object, ...) UseMethod("deviance")

deviance.default <- function(object, ...) object$deviance

deviance.lm <- function(object, ...)
{
	r <- object$residuals
	w <- object$weights
	if(is.null(w)) sum(r^2) else sum(w * r^2)
}

df.residual <- function(object, ...) UseMethod("df.residual")

df.residual.default <- function(object, ...) object$df.residual

formula.lm <- function(object, ...) formula(object$terms)

terms.lm <- function(x, ...) x$terms

model.frame.lm <- function(formula, ...)
{
	if(!is.null(formula$model)) return(formula$model)
	.lm.frame(formula$call, c("formula", "data", "weights", "subset", "na.action", "offset"),
		sys.parent())
}

model.matrix.lm <- function(object, ...)
{
	# by exact name: $x would match the component xlevels
	at <- match("x", names(object))
	if(!is.na(at)) return(object[[at]])
	.lm.model.matrix(object$terms, model.frame(object), object$contrasts)
}

# ---- printing --------------------------------------------------------------------

.lm.print.call <- function(call, newline = T)
{
	cat(if(newline) "Call:\n" else "Call: ")
	cat(paste(deparse(call), collapse = "\n"), "\n", sep = "")
}

print.lm <- function(x, ...)
{
	.lm.print.call(x$call)
	cat("\nCoefficients:\n")
	print(x$coefficients, ...)
	r <- x$residuals
	n <- NROW(r)
	rdf <- x$df.residual
	cat("\nDegrees of freedom:", n, "total;", rdf, "residual\n")
	p <- length(x$coefficients)
	if(!is.null(dim(x$coefficients))) p <- nrow(x$coefficients)
	if(x$rank < p)
		cat(p - x$rank, if(p - x$rank == 1) "coefficient" else "coefficients",
			"not defined because of singularities\n")
	if(length(dim(r)) == 0) {
		s <- if(rdf > 0) sqrt(deviance.lm(x) / rdf) else NaN
		cat("Residual standard error:", format(s), "\n")
	}
	invisible(x)
}

# ---- summary ---------------------------------------------------------------------

# The inverse of the leading rank-by-rank triangle of a decomposition.
.lm.Rinv <- function(qr)
{
	k <- qr$rank
	if(k == 0) return(matrix(0, 0, 0))
	kk <- seq(length = k)
	R <- qr$qr[kk, kk, drop = F]
	R <- R + 0
	Rinv <- .Fortran("dbksl", R, as.integer(k), as.integer(k), b = diag(1, k),
		as.integer(k), info = integer(1))$b
	Rinv[row(Rinv) > col(Rinv)] <- 0
	Rinv
}

# The unscaled covariance of the defined coefficients, in their own order
# and named.
.lm.cov.unscaled <- function(object)
{
	qr <- object$qr
	k <- qr$rank
	Rinv <- .lm.Rinv(qr)
	cov <- Rinv %*% t(Rinv)
	kept <- qr$pivot[seq(length = k)]
	o <- order(kept)
	cov <- cov[o, o, drop = F]
	labels <- names(object$coefficients)[sort(kept)]
	dimnames(cov) <- list(labels, labels)
	cov
}

summary.lm <- function(object, correlation = T, ...)
{
	r <- object$residuals
	if(length(dim(r))) stop("summary of an lm with a matrix response is not available; fit each column")
	w <- object$weights
	rdf <- object$df.residual
	k <- object$rank
	rss <- deviance.lm(object)
	if(rdf > 0) sigma <- sqrt(rss / rdf)
	else {
		warning("no residual degrees of freedom: standard errors, t values and the F statistic are NaN")
		sigma <- NaN
	}
	cov <- .lm.cov.unscaled(object)
	est <- object$coefficients[!is.na(object$coefficients)]
	se <- sigma * sqrt(diag(cov))
	tval <- est / se
	coef <- cbind(est, se, tval, .lm.p.t(tval, rdf))
	dimnames(coef) <- list(names(est), c("Value", "Std. Error", "t value", "Pr(>|t|)"))
	f <- object$fitted.values
	if(!is.null(object$offset)) f <- f - object$offset
	ww <- if(is.null(w)) rep(1, length(f)) else w
	intercept <- attr(object$terms, "intercept")
	dfm <- k - (if(intercept) 1 else 0)
	# With the intercept alone the fitted values are the mean: what the sums
	# leave over is rounding, and R-squared is 0.
	mss <- if(!intercept) sum(ww * f^2)
		else if(dfm > 0) sum(ww * (f - sum(ww * f) / sum(ww))^2)
		else 0
	value <- list(call = object$call, terms = object$terms,
		residuals = if(is.null(w)) r else sqrt(w) * r, coefficients = coef, sigma = sigma,
		df = c(k, rdf, length(object$coefficients)), r.squared = mss / (mss + rss),
		cov.unscaled = cov)
	if(dfm > 0) {
		fs <- c(value = (mss / dfm) / (rss / rdf), numdf = dfm, dendf = rdf)
		if(rdf <= 0) fs[1] <- NaN
		value$fstatistic <- fs
	}
	if(correlation) value$correlation <- .lm.correlation(cov)
	class(value) <- "summary.lm"
	value
}

.lm.correlation <- function(cov)
{
	s <- sqrt(diag(cov))
	cov / outer(s, s)
}

# The head of a printed summary: the call, the residuals (their quartiles
# when there are more than five degrees of freedom) and the coefficients.
.lm.print.head <- function(x, residuals, rdf, heading, digits)
{
	cat("\n")
	.lm.print.call(x$call, F)
	cat(heading, "\n", sep = "")
	if(rdf > 5) {
		q <- quantile(residuals)
		names(q) <- c("Min", "1Q", "Median", "3Q", "Max")
		print(q, digits = digits)
	}
	else print(residuals, digits = digits)
	if(x$df[3] > x$df[1])
		cat("\nCoefficients: (", x$df[3] - x$df[1], " not defined because of singularities)\n",
			sep = "")
	else cat("\nCoefficients:\n")
	print(format.coef.table(x$coefficients, digits), quote = F)
}

print.summary.lm <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	rdf <- x$df[2]
	.lm.print.head(x, x$residuals, rdf, "Residuals:", digits)
	cat("\nResidual standard error:", format(signif(x$sigma, digits)), "on", rdf,
		"degrees of freedom\n")
	cat("Multiple R-Squared:", format(signif(x$r.squared, digits)), "\n")
	fs <- x$fstatistic
	if(!is.null(fs))
		cat("F-statistic:", format(signif(fs[1], digits)), "on", fs[2], "and", fs[3],
			"degrees of freedom, the p-value is",
			format(signif(.lm.p.F(fs[1], fs[2], fs[3]), digits)), "\n")
	cor <- x$correlation
	if(!is.null(cor) && nrow(cor) > 1) {
		cat("\nCorrelation of Coefficients:\n")
		ll <- row(cor) > col(cor)
		cc <- array("", dim(cor), dimnames(cor))
		cc[ll] <- format(round(cor[ll], digits))
		print(cc[-1, -ncol(cor), drop = F], quote = F)
	}
	invisible(x)
}

# A numeric table as text, each column formatted on its own; missing values
# blank.
format.coef.table <- function(x, digits = max(3, options("digits")[[1]] - 3))
{
	value <- array("", dim(x), dimnames(x))
	for(j in seq(length = ncol(x))) {
		v <- x[, j]
		ok <- !is.na(v) | is.nan(v)
		if(any(ok)) value[ok, j] <- format(signif(v[ok], digits))
	}
	value
}

# Upper tails through the incomplete beta function, which keeps the digits
# of tiny probabilities that 1 - p would lose.
.lm.p.t <- function(t, df)
{
	if(df <= 0) return(rep(NaN, length(t)))
	ok <- !is.na(t)
	value <- rep(NaN, length(t))
	value[ok] <- pbeta(df / (df + t[ok]^2), df / 2, 0.5)
	value
}

.lm.p.F <- function(f, df1, df2)
{
	value <- rep(NaN, length(f))
	df1 <- rep(df1, length = length(f))
	ok <- !is.na(f) & df1 > 0 & df2 > 0
	value[ok] <- pbeta(df2 / (df2 + df1[ok] * f[ok]), df2 / 2, df1[ok] / 2)
	value
}

# ---- analysis of variance tables ---------------------------------------------

anova <- function(object, ...) UseMethod("anova")

# The number of the term each column of a model matrix belongs to (0 for
# the intercept), from the assign list.
.lm.column.terms <- function(assign, labels)
{
	p <- max(unlist(assign), 0)
	value <- integer(p)
	for(a in names(assign))
		value[assign[[a]]] <- if(a == "(Intercept)") 0 else match(a, labels)
	value
}

anova.lm <- function(object, ...)
{
	others <- list(...)
	if(length(others)) return(anova.lmlist(object, ...))
	if(length(dim(object$residuals))) stop("anova of an lm with a matrix response is not available")
	labels <- attr(object$terms, "term.labels")
	k <- object$rank
	piv <- object$qr$pivot[seq(length = k)]
	tt <- .lm.column.terms(object$assign, labels)[piv]
	eff <- object$effects[seq(length = k)]
	used <- sort(unique(tt[tt > 0]))
	ss <- df <- numeric(length(used))
	for(i in seq(along = used)) {
		ss[i] <- sum(eff[tt == used[i]]^2)
		df[i] <- sum(tt == used[i])
	}
	rdf <- object$df.residual
	rss <- deviance.lm(object)
	ms <- ss / df
	f <- ms / (rss / rdf)
	table <- data.frame(Df = c(df, rdf), "Sum of Sq" = c(ss, rss), "Mean Sq" = c(ms, rss / rdf),
		"F Value" = c(f, NA), "Pr(F)" = c(.lm.p.F(f, df, rdf), NA),
		row.names = c(labels[used], "Residuals"))
	names(table) <- c("Df", "Sum of Sq", "Mean Sq", "F Value", "Pr(F)")
	.anova.table(table, c("Analysis of Variance Table\n",
		paste("Response: ", deparse(formula(object)[[2]]), "\n", sep = ""),
		"Terms added sequentially (first to last)\n"))
}

.anova.table <- function(table, heading)
{
	attr(table, "heading") <- heading
	oldClass(table) <- c("anova", "data.frame")
	table
}

# Nested fits compared in the order given, each against the one before.
# Stops with msg in the frame of the outermost of the anova calls that led
# here, the one the user made, rather than in the method it dispatched to.
.anova.stop <- function(msg)
{
	parents <- sys.parents()
	k <- sys.parent()
	repeat {
		p <- parents[k]
		if(p < 1) break
		f <- sys.call(p)[[1]]
		if(!is.name(f) || substring(as.character(f), 1, 5) != "anova") break
		k <- p
	}
	eval(call("stop", msg), local = k)
}

# What keeps fitted models from being compared in one table (each must be
# a fit, all of one response), else NULL.
.anova.fits.problem <- function(fits)
{
	if(!all(sapply(fits, inherits, "lm")))
		return("every model to compare must be a fitted model")
	resp <- sapply(fits, function(f) paste(deparse(formula(f)[[2]]), collapse = ""))
	if(any(resp != resp[1]))
		return(paste("the models do not have the same response:", paste(unique(resp), collapse = ", ")))
	NULL
}

anova.lmlist <- function(object, ...)
{
	fits <- c(list(object), list(...))
	problem <- .anova.fits.problem(fits)
	if(!is.null(problem)) .anova.stop(problem)
	nm <- length(fits)
	rdf <- sapply(fits, function(f) f$df.residual)
	rss <- sapply(fits, deviance.lm)
	n <- sapply(fits, function(f) length(f$residuals))
	if(any(n != n[1])) .anova.stop("the models were not all fitted to the same number of observations")
	forms <- sapply(fits, function(f) paste(deparse(formula(f)[[3]]), collapse = ""))
	df <- c(NA, -diff(rdf))
	ss <- c(NA, -diff(rss))
	# Each change is tested against the residual mean square of the largest model.
	big <- order(rdf)[1]
	scale <- rss[big] / rdf[big]
	f <- ss / df / scale
	p <- .lm.p.F(f, abs(df), rdf[big])
	test <- c("", paste(forms[-nm], "vs", forms[-1]))
	table <- data.frame(Terms = forms, "Resid. Df" = rdf, RSS = rss, Test = test, Df = df,
		"Sum of Sq" = ss, "F Value" = f, "Pr(F)" = p, row.names = as.character(seq(length = nm)))
	names(table) <- c("Terms", "Resid. Df", "RSS", "Test", "Df", "Sum of Sq", "F Value", "Pr(F)")
	.anova.table(table, c("Analysis of Variance Table\n",
		paste("Response: ", deparse(formula(object)[[2]]), "\n", sep = "")))
}

print.anova <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	heading <- attr(x, "heading")
	if(length(heading)) cat(heading, sep = "\n")
	cols <- names(x)
	out <- array("", c(length(attr(x, "row.names")), length(cols)),
		list(attr(x, "row.names"), cols))
	for(j in seq(along = cols)) {
		v <- x[[j]]
		if(is.numeric(v)) {
			# The column's own digits: rounding first and then sharing the
			# decimals of the smallest entry would pad with invented zeros.
			ok <- !is.na(v) | is.nan(v)
			if(any(ok)) out[ok, j] <- format(v[ok], digits = digits)
		}
		else out[, j] <- as.character(v)
	}
	print(out, quote = F)
	invisible(x)
}

# ---- predictions -----------------------------------------------------------------

# The terms of a fit without the response.
.lm.rhs.terms <- function(Terms)
{
	f <- attr(Terms, "formula")
	if(is.null(f)) f <- formula(Terms)
	if(length(f) == 3) f <- f[-2]
	class(f) <- "formula"
	terms(f)
}

# The model matrix of newdata under the terms, factor levels and contrasts
# of the fit.
.lm.newdata.matrix <- function(object, newdata)
{
	Terms <- .lm.rhs.terms(object$terms)
	# A variable that newdata lacks and that is nowhere else stops here,
	# naming it, before the frame's evaluation fails on it.
	v <- attr(Terms, "variables")
	vars <- unique(if(is.call(v)) .formula.names(v) else unlist(lapply(v, .formula.names)))
	have <- if(is.list(newdata)) names(newdata) else character(0)
	for(v in vars[vars != "."])
		if(is.na(match(v, have)) && !exists(v))
			.caller.stop(paste("variable", v, "of the fit is not in newdata"))
	# No rows: the fit's columns with none of them (the compiled model
	# matrix wants rows to name).
	if(is.list(newdata) && length(newdata) && NROW(newdata[[1]]) == 0) {
		X <- model.matrix(object)[integer(0),  , drop = F]
		return(list(X = X, offset = if(!is.null(object$offset)) numeric(0)))
	}
	pv <- attr(object$terms, "predvars")
	if(!is.null(pv)) {
		# The variables remade with the fit's parameters, under their own names.
		vnames <- as.character(sapply(attr(Terms, "variables"), function(v) paste(deparse(v), collapse = "")))
		if(attr(object$terms, "response")) pv <- pv[-1]
		attr(Terms, "variables") <- pv
	}
	m <- model.frame(Terms, newdata, na.action = function(x) x)
	if(!is.null(pv)) names(m)[seq(along = vnames)] <- vnames
	for(v in names(object$xlevels)) {
		x <- m[[v]]
		if(is.null(x)) next
		lv <- object$xlevels[[v]]
		x <- as.character(x)
		new <- unique(x[!is.na(x) & is.na(match(x, lv))])
		if(length(new))
			.caller.stop(paste("factor ", v, " has new level(s) ",
				paste(new, collapse = ", "), " not in the fit", sep = ""))
		m[[v]] <- if(is.ordered(model.frame(object)[[v]])) ordered(x, levels = lv)
			else factor(x, levels = lv)
	}
	X <- .lm.model.matrix(Terms, m, object$contrasts)
	off <- model.offset(m)
	# An offset given as the fit's argument, not in its formula, is
	# evaluated over newdata as well.
	given <- object$call$offset
	if(!is.null(given)) {
		o <- eval(given, if(is.list(newdata)) as.list(newdata) else list())
		if(length(o) != nrow(X))
			.caller.stop(paste("the offset has", length(o), "values at newdata, which has", nrow(X), "rows"))
		off <- if(is.null(off)) o else off + o
	}
	list(X = X, offset = off)
}

predict.lm <- function(object, newdata, type = c("response", "terms"), se.fit = F, ...)
{
	type <- match.arg(type)
	scale <- sqrt(deviance.lm(object) / object$df.residual)
	if(missing(newdata)) .lm.predict(object, NULL, type, se.fit, scale)
	else .lm.predict(object, newdata, type, se.fit, scale)
}

# The linear predictor of a fit (glm too) at its own rows (newdata NULL) or
# at newdata, by term or whole, with standard errors for the residual scale.
.lm.predict <- function(object, newdata, type, se.fit, scale)
{
	if(is.null(newdata)) {
		X <- model.matrix(object)
		off <- object$offset
	}
	else {
		z <- .lm.newdata.matrix(object, newdata)
		X <- z$X
		off <- z$offset
	}
	beta <- object$coefficients
	k <- object$rank
	kept <- object$qr$pivot[seq(length = k)]
	Xk <- unclass(X)[, kept, drop = F]
	rdf <- object$df.residual
	if(type == "terms") {
		labels <- attr(object$terms, "term.labels")
		tt <- .lm.column.terms(object$assign, labels)
		# Each term centred at the mean of its columns in the fit.
		means <- apply(unclass(model.matrix(object)), 2, mean)
		value <- matrix(0, nrow(X), length(labels), dimnames = list(dimnames(X)[[1]], labels))
		b0 <- ifelse(is.na(beta), 0, beta)
		se <- value
		cov <- if(se.fit) .lm.cov.unscaled(object) else NULL
		for(i in seq(along = labels)) {
			j <- seq(along = tt)[tt == i & !is.na(beta)]
			Xc <- unclass(X)[, j, drop = F] - rep(means[j], rep(nrow(X), length(j)))
			value[, i] <- Xc %*% b0[j]
			if(se.fit) {
				jj <- match(names(beta)[j], dimnames(cov)[[1]])
				se[, i] <- scale * sqrt(rowSums((Xc %*% cov[jj, jj, drop = F]) * Xc))
			}
		}
		attr(value, "constant") <- sum(means * b0)
		if(!se.fit) return(value)
		return(list(fit = value, se.fit = se, residual.scale = scale, df = rdf))
	}
	fit <- as.vector(Xk %*% beta[kept])
	if(!is.null(off)) fit <- fit + off
	names(fit) <- dimnames(X)[[1]]
	if(!se.fit) return(fit)
	XR <- Xk %*% .lm.Rinv(object$qr)
	se <- scale * sqrt(rowSums(XR^2))
	names(se) <- names(fit)
	list(fit = fit, se.fit = se, residual.scale = scale, df = rdf)
}

# ---- influence -------------------------------------------------------------------

# The diagonal of the projection onto the columns of x (a matrix or a
# decomposition).
hat <- function(x, intercept = T)
{
	if(!is.qr(x)) {
		x <- .numlib.matrix(x)
		if(intercept) x <- cbind(1, x)
		x <- qr(x)
	}
	n <- nrow(x$qr)
	k <- x$rank
	Q <- qr.qy(x, diag(1, n, k))
	rowSums(Q^2)
}

# The diagonal of the hat matrix, the change in each coefficient when each
# observation is dropped, and the residual standard error without it.
lm.influence <- function(lm.obj)
{
	qr <- lm.obj$qr
	h <- hat(qr)
	r <- lm.obj$residuals
	w <- lm.obj$weights
	wr <- if(is.null(w)) r else sqrt(w) * r
	n <- length(r)
	k <- qr$rank
	kept <- qr$pivot[seq(length = k)]
	Q <- qr.qy(qr, diag(1, n, k))
	# The change of coefficients: R^-1 Q' e_i r_i / (1 - h_i).
	den <- ifelse(h < 1, 1 - h, NA)
	Rinv <- .lm.Rinv(qr)
	dc <- (Q * (wr / den)) %*% t(Rinv)
	coef <- matrix(NA, n, length(lm.obj$coefficients),
		dimnames = list(names(r), names(lm.obj$coefficients)))
	coef[, kept] <- dc
	rdf <- lm.obj$df.residual
	sigma <- sqrt((sum(wr^2) - wr^2 / den) / (rdf - 1))
	list(hat = h, coefficients = coef, sigma = sigma)
}

# ---- terms taken as they are -----------------------------------------------------

# The value as it is, for a formula: arithmetic inside I() is not read as
# formula operators.
I <- function(x)
{
	class(x) <- unique(c("AsIs", oldClass(x)))
	x
}
