# Model selection over the terms of lm and glm fits: extractAIC, add1 and
# drop1 tables of the single-term changes, and step, the greedy search by
# AIC (Cp for an lm given the scale).

extractAIC <- function(fit, scale = 0, k = 2, ...) UseMethod("extractAIC")

# n log(RSS / n) + k edf, or Mallows' Cp, RSS / scale - n + k edf, when the
# scale is given.
extractAIC.lm <- function(fit, scale = 0, k = 2, ...)
{
	n <- length(fit$residuals)
	edf <- n - fit$df.residual
	rss <- deviance.lm(fit)
	c(edf, if(scale > 0) rss / scale - n + k * edf else n * log(rss / n) + k * edf)
}

# The deviance over the dispersion (the given scale, else the family's fixed
# one, else 1) plus k edf.
extractAIC.glm <- function(fit, scale = 0, k = 2, ...)
{
	n <- length(fit$residuals)
	edf <- n - fit$df.residual
	if(scale <= 0) scale <- 1
	c(edf, fit$deviance / scale + k * edf)
}

# The fit with the model's right-hand side made of the given term labels.
.step.refit <- function(object, labels)
{
	Terms <- object$terms
	rhs <- if(length(labels)) paste(labels, collapse = " + ") else "1"
	if(!attr(Terms, "intercept")) rhs <- paste(rhs, "- 1")
	offs <- attr(Terms, "offset")
	if(length(offs)) {
		vars <- as.character(sapply(attr(Terms, "variables"), function(v) paste(deparse(v), collapse = "")))
		rhs <- paste(c(rhs, vars[offs]), collapse = " + ")
	}
	f <- eval(parse(text = paste(". ~", rhs))[[1]])
	call <- object$call
	call$formula <- update.formula(formula(object), f)
	eval(call, sys.parent(2))
}

# The labels of a scope formula's right-hand side.
.step.labels <- function(f)
{
	if(is.null(f)) return(character(0))
	if(inherits(f, "lm")) f <- formula(f)
	attr(terms(f), "term.labels")
}

# Terms that may be dropped: not inside a higher-order term of the model.
.step.droppable <- function(Terms)
{
	labels <- attr(Terms, "term.labels")
	fac <- attr(Terms, "factors")
	if(!length(labels)) return(character(0))
	ok <- rep(T, length(labels))
	for(i in seq(along = labels))
		for(j in seq(along = labels))
			if(i != j && all(fac[, j] >= (fac[, i] > 0)) && sum(fac[, j] > 0) > sum(fac[, i] > 0))
				ok[i] <- F
	labels[ok]
}

# Terms of the upper scope that may be added: their margins in the model.
.step.addable <- function(current, upper)
{
	cand <- upper[is.na(match(upper, current))]
	ok <- rep(T, length(cand))
	for(i in seq(along = cand)) {
		parts <- strsplit(cand[i], ":")[[1]]
		if(length(parts) > 1)
			for(s in seq(length = length(parts)))
				if(is.na(match(paste(parts[-s], collapse = ":"), current))) ok[i] <- F
	}
	cand[ok]
}

.step.table <- function(object, changes, fits, scale, k, what, test = "none")
{
	base <- extractAIC(object, scale, k)
	aic <- edf <- dev <- numeric(length(fits) + 1)
	aic[1] <- base[2]
	edf[1] <- base[1]
	dev[1] <- deviance(object)
	for(i in seq(along = fits)) {
		a <- extractAIC(fits[[i]], scale, k)
		edf[i + 1] <- a[1]
		aic[i + 1] <- a[2]
		dev[i + 1] <- deviance(fits[[i]])
	}
	table <- data.frame(Df = c(NA, abs(edf[-1] - edf[1])), "Sum of Sq" = c(NA, abs(dev[-1] - dev[1])),
		RSS = dev, AIC = aic, row.names = c("<none>", changes))
	names(table) <- c("Df", "Sum of Sq", if(inherits(object, "glm")) "Deviance" else "RSS",
		if(scale > 0 && !inherits(object, "glm")) "Cp" else "AIC")
	if(test != "none") {
		# Each change against the model's own scale: the residual mean
		# square of an lm, the dispersion of a glm (a scale given for
		# the chi-squared test replaces either).
		rdf <- object$df.residual
		df <- table$Df
		change <- table[["Sum of Sq"]]
		disp <- if(inherits(object, "glm")) .glm.dispersion(object) else dev[1] / rdf
		none <- c(NA, rep(0, length(df) - 1))
		if(test == "Chisq") {
			if(scale > 0) disp <- scale
			table[["Pr(Chi)"]] <- none + c(0, .pchisq.upper(change[-1] / disp, df[-1]))
		}
		else {
			f <- change / df / disp
			table[["F Value"]] <- f
			table[["Pr(F)"]] <- none + c(0, .lm.p.F(f[-1], df[-1], rdf))
		}
	}
	.anova.table(table, c(paste(what, "\n", sep = ""), paste("Model:",
		paste(deparse(formula(object)), collapse = ""), "\n")))
}

drop1 <- function(object, scope, scale = 0, test = "none", k = 2, ...)
{
	tests <- c("none", "Chisq", "F")
	if(!is.character(test) || length(test) != 1 || is.na(pmatch(test, tests)))
		stop("test must be \"none\", \"Chisq\" or \"F\"")
	test <- tests[pmatch(test, tests)]
	labels <- .step.droppable(object$terms)
	if(!missing(scope)) labels <- intersect(labels, if(is.character(scope)) scope else .step.labels(scope))
	current <- attr(object$terms, "term.labels")
	fits <- lapply(labels, function(t, object, current) .step.refit(object, current[current != t]),
		object, current)
	.step.table(object, labels, fits, scale, k, "Single term deletions", test)
}

add1 <- function(object, scope, scale = 0, k = 2, ...)
{
	if(missing(scope)) stop("no terms in scope for adding to the model")
	current <- attr(object$terms, "term.labels")
	labels <- .step.addable(current, if(is.character(scope)) scope else .step.labels(scope))
	fits <- lapply(labels, function(t, object, current) .step.refit(object, c(current, t)),
		object, current)
	.step.table(object, labels, fits, scale, k, "Single term additions")
}

step <- function(object, scope, scale = 0, direction = c("both", "backward", "forward"),
	trace = T, keep = NULL, steps = 1000, k = 2, ...)
{
	direction <- match.arg(direction)
	lower <- character(0)
	upper <- attr(object$terms, "term.labels")
	if(!missing(scope)) {
		if(is.list(scope) && !inherits(scope, "formula")) {
			lower <- .step.labels(scope$lower)
			if(!is.null(scope$upper)) upper <- .step.labels(scope$upper)
		}
		else upper <- .step.labels(scope)
	}
	else if(direction == "forward") stop("forward selection needs an upper scope")
	fit <- object
	aic <- extractAIC(fit, scale, k)[2]
	kept <- if(is.null(keep)) NULL else list(keep(fit, aic))
	path <- "<start>"
	for(s in seq(length = steps)) {
		if(trace) {
			cat("Start:  AIC=", format(round(aic, 4)), "\n", sep = "")
			cat(paste(deparse(formula(fit)), collapse = ""), "\n\n")
		}
		current <- attr(fit$terms, "term.labels")
		changes <- character(0)
		fits <- list()
		if(direction != "forward") {
			d <- .step.droppable(fit$terms)
			d <- d[is.na(match(d, lower))]
			for(t in d) {
				fits[[length(fits) + 1]] <- .step.refit(fit, current[current != t])
				changes <- c(changes, paste("-", t))
			}
		}
		if(direction != "backward") {
			for(t in .step.addable(current, upper)) {
				fits[[length(fits) + 1]] <- .step.refit(fit, c(current, t))
				changes <- c(changes, paste("+", t))
			}
		}
		if(!length(fits)) break
		aics <- sapply(fits, function(f, scale, k) extractAIC(f, scale, k)[2], scale, k)
		if(trace) {
			o <- order(c(aic, aics))
			tab <- cbind(AIC = c(aic, aics))
			dimnames(tab) <- list(c("<none>", changes), "AIC")
			print(tab[o, , drop = F])
			cat("\n")
		}
		best <- order(aics)[1]
		if(aics[best] >= aic - 1e-10) break
		fit <- fits[[best]]
		aic <- aics[best]
		path <- c(path, changes[best])
		if(!is.null(keep)) kept[[length(kept) + 1]] <- keep(fit, aic)
	}
	fit$anova <- path
	if(!is.null(keep)) fit$keep <- kept
	fit
}
