# Analysis of variance: aov as an lm fit with its summary table, the
# multi-stratum analysis of a formula with an Error() term, and the tables
# of effects and means of a balanced design, interactions included.

aov <- function(formula, data, ...)
{
	call <- match.call()
	Terms <- terms(formula, specials = "Error")
	err <- attr(Terms, "specials")$Error
	if(length(err)) {
		fit <- .aov.strata(call, formula, Terms, err, sys.parent())
		attr(fit, "call") <- call
		return(fit)
	}
	call[[1]] <- as.name("lm")
	fit <- eval(call, sys.parent())
	fit$call <- match.call()
	oldClass(fit) <- c("aov", "lm")
	fit
}

print.aov <- function(x, ...)
{
	.lm.print.call(x$call)
	print(summary.aov(x))
	invisible(x)
}

summary.aov <- function(object, ...)
{
	table <- anova.lm(object)
	attr(table, "heading") <- NULL
	oldClass(table) <- c("summary.aov", "anova", "data.frame")
	table
}

print.summary.aov <- function(x, ...)
{
	print.anova(x, ...)
}

# ---- strata ----------------------------------------------------------------------

# The fit of y ~ treatments + Error(strata): the response and the treatment
# design are rotated by the QR decomposition of the error design (its
# intercept first), whose rows then fall into the strata: the intercept,
# each error term, and the rest ("Within").  Each stratum is an anova of its
# rows on the treatment columns that reach it.
.aov.strata <- function(call, formula, Terms, err, where)
{
	if(length(err) > 1) stop("there may be only one Error() term")
	vars <- attr(Terms, "variables")
	inner <- vars[[err]]
	if(length(inner) != 2) stop("Error() takes one formula of the error strata, as in Error(block/plot)")
	labels <- attr(Terms, "term.labels")
	fac <- attr(Terms, "factors")
	keep <- labels[fac[err, ] == 0]
	if(length(keep) < length(labels) - 1) stop("the Error() term may not be crossed with other terms")
	if(length(formula) != 3) stop("aov needs a response")
	rhs <- if(length(keep)) paste(keep, collapse = " + ") else "1"
	if(!attr(Terms, "intercept")) rhs <- paste(rhs, "- 1")
	tf <- eval(parse(text = paste("~", rhs))[[1]])
	tf <- call("~", formula[[2]], tf[[2]])
	class(tf) <- "formula"
	ef <- call("~", inner[[2]])
	class(ef) <- "formula"
	c1 <- call
	c1[[1]] <- as.name("lm")
	c1$formula <- tf
	c1$x <- T
	c1$y <- T
	fit <- eval(c1, where)
	if(length(dim(fit$residuals))) stop("a multi-stratum aov takes one response")
	c2 <- call("model.frame", ef)
	if(!is.null(call$data)) c2$data <- call$data
	em <- eval(c2, where)
	eterms <- attr(em, "terms")
	E <- model.matrix(eterms, em)
	X <- fit$x
	y <- fit$y
	n <- length(y)
	if(nrow(E) != n) stop("the error strata and the treatments do not have the same rows (missing values?)")
	qe <- qr(E)
	r <- qe$rank
	elabels <- attr(eterms, "term.labels")
	ecol <- .lm.column.terms(attr(E, "assign"), elabels)
	stratum <- c(ecol[qe$pivot[seq(length = r)]], rep(length(elabels) + 1, n - r))
	snames <- c("(Intercept)", elabels, "Within")
	qy <- qr.qty(qe, y)
	qX <- qr.qty(qe, X)
	tt <- .lm.column.terms(fit$assign, keep)
	norms <- sqrt(apply(X^2, 2, sum))
	value <- list()
	for(s in 0:(length(elabels) + 1)) {
		rows <- seq(length = n)[stratum == s]
		if(!length(rows)) next
		value[[snames[s + 1]]] <- .aov.stratum(qy[rows], qX[rows, , drop = F], tt, keep, norms)
	}
	class(value) <- "aovlist"
	value
}

# One stratum's sequential sums of squares.  A treatment column whose norm
# in the stratum is negligible against its whole norm does not reach it
# (what is left of it there is rounding).
.aov.stratum <- function(y, X, tt, labels, norms)
{
	reach <- sqrt(apply(X^2, 2, sum)) > 1e-07 * norms
	cols <- seq(length = ncol(X))[reach]
	n <- length(y)
	rank <- 0
	eff <- y
	if(length(cols)) {
		z <- .lm.wfit(X[, cols, drop = F], y)
		rank <- z$rank
		eff <- z$effects
		ct <- tt[cols][z$qr$pivot[seq(length = rank)]]
	}
	used <- if(rank) sort(unique(ct[ct > 0])) else integer(0)
	ss <- df <- numeric(length(used))
	for(i in seq(along = used)) {
		ss[i] <- sum(eff[seq(length = rank)][ct == used[i]]^2)
		df[i] <- sum(ct == used[i])
	}
	rdf <- n - rank
	rss <- if(rdf <= 0) 0 else if(rank) sum(eff[-seq(length = rank)]^2) else sum(eff^2)
	list(ss = ss, df = df, terms = labels[used], rss = rss, rdf = rdf,
		intercept.only = !length(used))
}

summary.aovlist <- function(object, ...)
{
	value <- list()
	for(s in names(object)) {
		st <- object[[s]]
		if(s == "(Intercept)" && st$intercept.only) next
		ms <- st$ss / st$df
		if(st$rdf > 0) {
			f <- ms / (st$rss / st$rdf)
			table <- data.frame(Df = c(st$df, st$rdf), "Sum of Sq" = c(st$ss, st$rss),
				"Mean Sq" = c(ms, st$rss / st$rdf), "F Value" = c(f, NA),
				"Pr(F)" = c(.lm.p.F(f, st$df, st$rdf), NA), row.names = c(st$terms, "Residuals"))
			names(table) <- c("Df", "Sum of Sq", "Mean Sq", "F Value", "Pr(F)")
		}
		else {
			table <- data.frame(Df = st$df, "Sum of Sq" = st$ss, "Mean Sq" = ms, row.names = st$terms)
			names(table) <- c("Df", "Sum of Sq", "Mean Sq")
		}
		value[[s]] <- .anova.table(table, paste("\nError: ", s, "\n", sep = ""))
	}
	class(value) <- "summary.aovlist"
	value
}

print.summary.aovlist <- function(x, ...)
{
	for(s in names(x)) print.anova(x[[s]], ...)
	invisible(x)
}

print.aovlist <- function(x, ...)
{
	.lm.print.call(attr(x, "call"))
	print(summary.aovlist(x))
	invisible(x)
}

# ---- tables of effects and means ---------------------------------------------------

# The mean of y over the cells of the factors, for every observation (the
# grand mean for none).
.aov.cell.means <- function(y, factors)
{
	if(!length(factors)) return(rep(mean(y), length(y)))
	key <- .aov.cells(factors)
	means <- tapply(y, key, mean)
	as.vector(means[key])
}

# The cell of every observation, as the codes of its factors joined.
.aov.cells <- function(factors)
{
	key <- as.character(as.integer(factors[[1]]))
	for(f in factors[-1]) key <- paste(key, as.integer(f), sep = ":")
	key
}

# Tables of the factor terms of a balanced aov, interactions included: the
# means of the response by cell, or the effects, each cell mean less the
# effects of every term the interaction contains (by inclusion and
# exclusion over the subsets of its factors).
model.tables <- function(x, type = "effects", ...)
{
	if(!any(type == c("effects", "means"))) stop("type must be \"effects\" or \"means\"")
	if(inherits(x, "aovlist")) stop("model.tables of a multi-stratum aov is not available")
	m <- model.frame(x)
	y <- x$fitted.values + x$residuals
	grand <- mean(y)
	fac <- attr(x$terms, "factors")
	tables <- list()
	for(v in attr(x$terms, "term.labels")) {
		names.v <- dimnames(fac)[[1]][fac[, v] > 0]
		fs <- list()
		for(n in names.v) fs[[n]] <- m[[n]]
		if(!all(sapply(fs, is.factor))) next
		counts <- table(.aov.cells(fs))
		if(length(counts) != prod(sapply(fs, function(f) length(levels(f)))) || any(counts != counts[1]))
			stop(paste("Design is unbalanced in ", v, ": the tables need a balanced design", sep = ""))
		k <- length(fs)
		if(type == "means") cell <- .aov.cell.means(y, fs)
		else {
			cell <- numeric(length(y))
			for(mask in 0:(2^k - 1)) {
				inside <- .aov.bits(mask, k)
				sign <- if((k - sum(inside)) %% 2) -1 else 1
				cell <- cell + sign * .aov.cell.means(y, fs[inside])
			}
		}
		tab <- tapply(cell, fs, mean)
		if(k == 1) tab <- as.vector(tab)
		if(k == 1) names(tab) <- levels(fs[[1]])
		tables[[v]] <- tab
	}
	value <- list(tables = tables, type = type, grand.mean = grand)
	class(value) <- "tables.aov"
	value
}

# The bits 1 .. k of a whole number as a logical vector.
.aov.bits <- function(mask, k) (mask %/% 2^(seq(length = k) - 1)) %% 2 == 1

print.tables.aov <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	cat("Tables of", x$type, "\n")
	if(x$type == "means") cat("Grand mean:", format(signif(x$grand.mean, digits)), "\n")
	for(v in names(x$tables)) {
		cat("\n", v, "\n", sep = "")
		print(signif(x$tables[[v]], digits))
	}
	invisible(x)
}

# An aov fit is an lm fit; these hold also where a fit read back from an
# earlier session has lost the lm class after its own.
predict.aov <- function(object, ...) predict.lm(object, ...)

anova.aov <- function(object, ...) anova.lm(object, ...)
