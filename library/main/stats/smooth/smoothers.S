# Scatterplot and sequence smoothers and kernel-density bandwidths over the
# smoothing routines: the super smoother, Tukey's running-median smoother,
# and the binned cross-validation and Sheather-Jones bandwidths.

# What is wrong with a numeric argument of the smoothers ("" when it is
# not empty and has no NA); the callers raise it, so that the error names
# the function the user called.
.smooth.problem <- function(x, what)
{
	if(length(x) == 0) paste(what, "is empty")
	else if(any(is.na(x))) paste("missing values are not allowed in", what)
	else ""
}

# The super smoother of y against x: running lines over three spans with
# the span chosen at each point by cross-validation (span = "cv"), or one
# fixed span (a fraction of the points).  bass (0 to 10) pulls the chosen
# spans toward the largest; periodic treats x as a phase in [0, 1].
# Returns list(x, y) at the sorted distinct x.
supsmu <- function(x, y, wt, span = "cv", periodic = F, bass = 0)
{
	x <- as.double(x)
	y <- as.double(y)
	if(nchar(problem <- .smooth.problem(x, "x"))) stop(problem)
	if(nchar(problem <- .smooth.problem(y, "y"))) stop(problem)
	n <- length(x)
	if(length(y) != n) stop("x and y must have the same length")
	if(missing(wt)) wt <- rep(1, n)
	else {
		wt <- as.double(wt)
		if(nchar(problem <- .smooth.problem(wt, "wt"))) stop(problem)
		if(length(wt) != n) stop("wt must have the same length as x")
		if(any(wt < 0)) stop("wt must not be negative")
	}
	if(is.character(span)) {
		if(length(span) != 1 || span != "cv") stop("span must be \"cv\" or a number between 0 and 1")
		span <- 0
	}
	else {
		span <- as.double(span)
		if(length(span) != 1 || is.na(span) || span <= 0 || span > 1)
			stop("span must be \"cv\" or a number between 0 and 1")
	}
	bass <- as.double(bass)
	if(length(bass) != 1 || is.na(bass)) stop("bass must be one number")
	if(periodic && (min(x) < 0 || max(x) > 1)) stop("x must lie in [0, 1] for a periodic smooth")
	o <- order(x)
	x <- x[o]
	y <- y[o]
	wt <- wt[o]
	distinct <- c(T, x[-1] != x[ - n])
	if(span == 0) {
		if(sum(distinct) < 5) stop("cross-validation needs at least 5 distinct x values")
	}
	else if(2 * max(2, floor(0.5 * span * n + 0.5)) + 1 > n)
		stop(paste("a span of", span, "needs more than", n, "points"))
	# Literals such as 0 and rep(1, n) are integers here: the routine reads doubles.
	z <- .Fortran("supsupsmu8", n, x, y, as.double(wt), as.integer(if(periodic) 2 else 1),
		as.double(span), bass,
		smo = double(n), double(7 * n))
	list(x = x[distinct], y = z$smo[distinct])
}

# Tukey's compound running-median smoother 4(3RSR)2H of an equally spaced
# sequence, with twicing (the smooth of the residuals added back) when
# twiceit is true.
smooth <- function(x, twiceit = F)
{
	x <- as.double(x)
	if(nchar(problem <- .smooth.problem(x, "x"))) stop(problem)
	n <- length(x)
	if(n < 5) stop("smooth needs at least 5 values")
	.Fortran(if(twiceit) "x43tw8" else "x43s2h8", x, y = double(n), n)$y
}

# What is wrong with a sample or bin count for the bandwidths ("" if nothing).
.bandwidth.problem <- function(x, nb)
{
	if(nchar(problem <- .smooth.problem(x, "x"))) problem
	else if(length(x) < 2) "x must have at least 2 values"
	else if(max(x) == min(x)) "all values of x are equal: no bandwidth can be chosen"
	else if(length(nb) != 1 || is.na(nb) || nb < 1) "nb must be a positive integer"
	else ""
}

# The bin counts of the pairwise distances of a checked sample.
.bandwidth.bins <- function(x, nb)
{
	n <- length(x)
	z <- .C("S_zu_den_bin8", n, nb, d = double(1), x, cnt = integer(nb))
	list(x = x, n = n, nb = nb, d = z$d, cnt = z$cnt)
}

# "" when lower and upper bound a search, else what is wrong.
.bandwidth.range.problem <- function(lower, upper)
{
	if(length(lower) != 1 || length(upper) != 1 || is.na(lower) || is.na(upper) ||
		lower <= 0 || lower >= upper) "lower and upper must be positive with lower < upper"
	else ""
}

# The largest bandwidth a normal reference allows (the oversmoothed one) as
# a window width, four times the kernel's standard deviation.
.bandwidth.max <- function(x)
4 * 1.144 * sqrt(var(x)) * length(x)^(-1/5)

# Minimises one binned criterion over window widths in [lower, upper].
.bandwidth.search <- function(routine, b, lower, upper)
{
	f <- function(h, routine, b)
		.C(routine, b$n, b$nb, b$d, b$cnt, as.double(h), u = double(1))$u
	tol <- 0.001 * lower
	h <- optimize(f, lower = lower, upper = upper, tol = tol, routine = routine, b = b)$minimum
	if(h < lower + 2 * tol || h > upper - 2 * tol) .caller.warning("minimum occurred at one end of the range")
	h
}

# The bandwidth (window width) minimising unbiased cross-validation.
ucv <- function(x, nb = 1000, lower = 0.1 * hmax, upper = hmax)
{
	if(nchar(problem <- .bandwidth.problem(x <- as.double(x), nb <- as.integer(nb)))) stop(problem)
	hmax <- .bandwidth.max(x)
	if(nchar(problem <- .bandwidth.range.problem(lower <- as.double(lower), upper <- as.double(upper))))
		stop(problem)
	.bandwidth.search("S_zu_ucv_bin8", .bandwidth.bins(x, nb), lower, upper)
}

# The bandwidth (window width) minimising biased cross-validation.
bcv <- function(x, nb = 1000, lower = 0.1 * hmax, upper = hmax)
{
	if(nchar(problem <- .bandwidth.problem(x <- as.double(x), nb <- as.integer(nb)))) stop(problem)
	hmax <- .bandwidth.max(x)
	if(nchar(problem <- .bandwidth.range.problem(lower <- as.double(lower), upper <- as.double(upper))))
		stop(problem)
	.bandwidth.search("S_zu_bcv_bin8", .bandwidth.bins(x, nb), lower, upper)
}

# The Sheather-Jones bandwidth as a window width: the equation solved
# ("ste") or the direct plug-in ("dpi").  lower and upper bound the kernel's
# standard deviation for the equation.
width.SJ <- function(x, nb = 1000, lower = 0.1 * hmax, upper = hmax, method = c("ste", "dpi"))
{
	kind <- pmatch(method[1], c("ste", "dpi"))
	if(is.na(kind)) stop("method must be \"ste\" or \"dpi\"")
	x <- as.double(x)
	nb <- as.integer(nb)
	if(nchar(problem <- .bandwidth.problem(x, nb))) stop(problem)
	b <- .bandwidth.bins(x, nb)
	n <- b$n
	hmax <- .bandwidth.max(x)/4
	functional <- function(routine, h, b)
		.C(routine, b$n, b$nb, b$d, b$cnt, as.double(h), u = double(1))$u
	scale <- min(sqrt(var(b$x)), IQR(b$x)/1.349)
	if(!(scale > 0)) scale <- sqrt(var(b$x))
	a <- 1.24 * scale * n^(-1/7)
	td <- - functional("S_zu_phi6_bin8", 1.23 * scale * n^(-1/9), b)
	if(!(td > 0)) stop("the sample's sixth-derivative functional is not negative: no bandwidth")
	c1 <- 1/(2 * sqrt(pi) * n)
	if(kind == 2)
		return(4 * (c1/functional("S_zu_phi4_bin8", (2.394/(n * td))^(1/7), b))^(1/5))
	alpha2 <- 1.357 * (functional("S_zu_phi4_bin8", a, b)/td)^(1/7)
	lower <- as.double(lower)
	upper <- as.double(upper)
	if(nchar(problem <- .bandwidth.range.problem(lower, upper))) stop(problem)
	f <- function(h, alpha2, c1, b, functional)
		(c1/functional("S_zu_phi4_bin8", alpha2 * h^(5/7), b))^(1/5) - h
	if(f(lower, alpha2, c1, b, functional) * f(upper, alpha2, c1, b, functional) > 0)
		stop("no solution in the specified range of bandwidths")
	4 * uniroot(f, lower = lower, upper = upper, tol = 0.001 * lower, alpha2 = alpha2,
		c1 = c1, b = b, functional = functional)$root
}

# The codes of the transformation methods for x's columns and, last, y:
# smooth, periodic (circ), monotone (mon), linear (lin), categorical (cat).
# The column numbers given select the columns; 0 stands for y.
.transform.codes <- function(p, cat, mon, lin, circ)
{
	l <- rep(as.integer(1), p + 1)
	kinds <- list(circ, mon, lin, cat)
	for(k in 1:4) {
		at <- kinds[[k]]
		if(is.null(at)) next
		at <- as.integer(at)
		if(any(is.na(at)) || any(at < 0) || any(at > p)) return(NULL)
		at[at == 0] <- p + 1
		l[at] <- as.integer(k + 1)
	}
	l
}

# What is wrong with the data of ace or avas ("" when nothing): x a matrix
# of n rows (NA is a missing value), y without NA, the weights, the
# transformation codes, and enough distinct values for every smoothed one.
.transform.problem <- function(x, y, wt, l)
{
	n <- nrow(x)
	p <- ncol(x)
	if(n == 0 || p == 0) return("x is empty")
	if(nchar(problem <- .smooth.problem(y, "y"))) return(problem)
	if(length(y) != n) return("y must have one value per row of x")
	if(nchar(problem <- .smooth.problem(wt, "wt"))) return(problem)
	if(length(wt) != n) return("wt must have one value per row of x")
	if(any(wt < 0)) return("wt must not be negative")
	if(is.null(l)) return("cat, mon, lin and circ must be column numbers of x, or 0 for y")
	if(5 * p > 7 * n) return("there can be at most 7/5 as many columns of x as rows")
	for(i in 1:(p + 1)) {
		v <- if(i > p) y else x[, i]
		v <- v[!is.na(v)]
		if(l[i] == 2 && any(v < 0 | v > 1)) return("circular variables must lie in [0, 1]")
		if(l[i] <= 3 && length(unique(v)) < 5)
			return(paste(if(i > p) "y" else paste("column", i, "of x"),
				"has fewer than 5 distinct values to smooth"))
	}
	""
}

# The data of ace and avas as the routines take them, or the message of
# what is wrong (missing.x: NA in x allowed, as a missing value).
.transform.data <- function(x, y, wt, cat, mon, lin, circ, delrsq, missing.x)
{
	x <- as.matrix(x)
	storage.mode(x) <- "double"
	y <- as.double(y)
	n <- nrow(x)
	p <- ncol(x)
	wt <- if(is.null(wt)) rep(1, n) else as.double(wt)
	l <- .transform.codes(p, cat, mon, lin, circ)
	if(!missing.x && any(is.na(x))) return("missing values are not allowed in x")
	if(nchar(problem <- .transform.problem(x, y, wt, l))) return(problem)
	delrsq <- as.double(delrsq)
	if(length(delrsq) != 1 || is.na(delrsq) || delrsq <= 0) return("delrsq must be positive")
	list(x = x, y = y, wt = wt, n = n, p = p, l = l, delrsq = delrsq)
}

# The messages of the error codes of ace (1 to 6) and avas (1, 2 and 7).
.ace.errors <- c("the weights of the non-missing responses sum to 0 or less",
	"y is constant", "the response transformation has zero variance",
	"the response must be transformed", "no column of x is used",
	"a transformation code lies outside -5 to 5",
	"more than 100 iterations are asked for")

# Alternating conditional expectations: transformations tx of the columns
# of x and ty of y (mean 0, variance 1) with ty as close as possible to the
# sum of the tx; rsq is the fraction of ty's variance the sum explains.
ace <- function(x, y, wt, cat = NULL, mon = NULL, lin = NULL, circ = NULL, delrsq = 0.01)
{
	d <- .transform.data(x, y, if(missing(wt)) NULL else wt, cat, mon, lin, circ, delrsq, T)
	if(is.character(d)) stop(d)
	n <- d$n
	p <- d$p
	xt <- t(d$x)
	xt[is.na(xt)] <- 1e20
	z <- .Fortran("acemace", p, n, as.single(xt), as.single(d$y), as.single(d$wt), d$l,
		as.single(d$delrsq), as.integer(1), tx = single(n * p), ty = single(n),
		rsq = single(1), ierr = integer(1), integer(n * (p + 1)), single(12 * n),
		integer(1))
	if(z$ierr != 0) stop(.ace.errors[z$ierr])
	list(x = d$x, y = d$y, tx = matrix(as.double(z$tx), n, p), ty = as.double(z$ty),
		rsq = as.double(z$rsq), l = d$l)
}

# Additivity and variance stabilisation: transformations tx of the columns
# of x by backfitting, and ty of y (mean 0, variance 1) that stabilises the
# variance of ty given the sum of the tx.  Missing x are not allowed here.
# span is the span the variance smoother chose; iters the R² by iteration.
avas <- function(x, y, wt, cat = NULL, mon = NULL, lin = NULL, circ = NULL, delrsq = 0.01)
{
	d <- .transform.data(x, y, if(missing(wt)) NULL else wt, cat, mon, lin, circ, delrsq, F)
	if(is.character(d)) stop(d)
	n <- d$n
	p <- d$p
	z <- .Fortran("avas", p, n, as.single(d$x), as.single(d$y), as.single(d$wt), d$l,
		as.single(d$delrsq), tx = single(n * p), ty = single(n), rsq = single(1),
		ierr = integer(1), integer(n * (p + 2)), single(17 * n), span = single(1),
		iter = integer(1), iters = single(200))
	if(z$ierr != 0) stop(.ace.errors[z$ierr])
	k <- z$iter
	list(x = d$x, y = d$y, tx = matrix(as.double(z$tx), n, p), ty = as.double(z$ty),
		rsq = as.double(z$rsq), l = d$l, span = as.double(z$span), iter = k,
		iters = matrix(as.double(z$iters), 100, 2)[seq(length = k), , drop = F])
}

# The messages of the projection pursuit fit's refusals, by code.
.ppreg.errors <- c("maxterm must be at least 1",
	"minterm must be at least 1 and at most maxterm", "x has no columns",
	"y has no columns", "x has no rows", "sp must not be negative",
	"bass must lie between 0 and 10", "optlevel can only range from 0 to 3",
	"rwt must not be negative and must not sum to 0",
	"wt must not be negative and must not sum to 0", "the work space is too small",
	"the responses are constant")

# "" when maxterm m, minterm mu and optlevel can be fitted, else what is wrong.
.pp.terms.problem <- function(m, mu, optlevel)
{
	if(length(optlevel) != 1 || is.na(optlevel) || optlevel < 0 || optlevel > 3)
		"optlevel can only range from 0 to 3"
	else if(length(m) != 1 || length(mu) != 1 || is.na(m) || is.na(mu))
		"maxterm and minterm must be integers"
	else if(mu > m) "minterm must be less than or equal to maxterm"
	else if(m < 1) .ppreg.errors[1]
	else if(mu < 1) .ppreg.errors[2]
	else ""
}

# Projection pursuit regression of the columns of y on the columns of x:
# up to maxterm ridge terms (a direction, a smooth function of the
# projection and a loading per response), backfitted at optlevel and pruned
# down to minterm.  ypred holds the predictions at the rows of xpred, or the
# residuals when xpred is not given; smod is the model predict uses.
ppreg <- function(x, y, maxterm, minterm, wt, rwt, ..., xpred, optlevel = 2, sp = 0, bass = 0)
{
	# The command checks and converts every argument; one not given goes
	# as NULL.  xpred, optlevel, sp and bass follow ..., so that only their
	# full names select them, as the command's own lookup has it.
	value <- .S(ppreg(x = if(missing(x)) NULL else x, y = if(missing(y)) NULL else y,
		maxterm = if(missing(maxterm)) NULL else maxterm,
		minterm = if(missing(minterm)) NULL else minterm, wt = if(missing(wt)) NULL else wt,
		rwt = if(missing(rwt)) NULL else rwt, ..., xpred = if(missing(xpred)) NULL else xpred,
		optlevel = optlevel, sp = sp, bass = bass))
	value <- lapply(value, function(v) {
		if(is.numeric(v)) storage.mode(v) <- "double"
		v
	})
	oldClass(value) <- "ppreg"
	value
}

# Predictions of a model vector at the rows of x, one row per call.
.ppreg.predict <- function(smod, x)
{
	q <- round(smod[3])
	x <- as.matrix(x)
	storage.mode(x) <- "single"
	y <- matrix(0, nrow(x), q)
	nsmod <- length(smod)
	smod <- as.single(smod)
	for(j in seq(length = nrow(x)))
		y[j, ] <- .Fortran("yhat", x[j, ], smod, y = single(q), nsmod)$y
	y
}

# Predictions of a ppreg model at the rows of newdata.
predict.ppreg <- function(object, newdata, ...)
{
	smod <- object$smod
	if(!is.numeric(smod) || length(smod) < 7) stop("object has no model vector smod")
	newdata <- as.matrix(newdata)
	if(any(is.na(newdata))) stop("missing values are not allowed in newdata")
	if(ncol(newdata) != round(smod[2])) stop("newdata must have one column per predictor of the model")
	.ppreg.predict(smod, newdata)
}

# Projection pursuit classification: class indicators of the q classes of
# class (integers 1 to q, or a factor) fitted on x as ppreg fits responses,
# with class priors (summing to 1; otherwise they are scaled) and costs
# (costs[i, k]: assigning class k to an observation of class i; zero
# diagonal).  The value holds the model (smod), the classes and risks of
# the observations; predict gives the classes of new rows.
ppclass <- function(x, class, maxterm, minterm, wt, priors, costs, optlevel = 2, sp = 0, bass = 0)
{
	for(a in c("x", "class", "maxterm", "minterm"))
		if(eval(call("missing", as.name(a)))) stop(paste("missing argument", a))
	x <- as.matrix(x)
	storage.mode(x) <- "double"
	levels <- if(is.factor(class)) levels(class) else NULL
	class <- as.integer(class)
	if(any(is.na(x)) || any(is.na(class))) stop("missing values are not allowed in x or class")
	n <- nrow(x)
	p <- ncol(x)
	if(length(class) != n) stop("number of observations in x and class must match")
	q <- if(is.null(levels)) max(class) else length(levels)
	if(any(class < 1)) stop("class must hold the class numbers 1, 2, ...")
	if(q < 2 || length(unique(class)) < 2) stop("class must hold at least 2 classes")
	m <- as.integer(maxterm)
	mu <- as.integer(minterm)
	optlevel <- as.integer(optlevel)
	if(nchar(problem <- .pp.terms.problem(m, mu, optlevel))) stop(problem)
	if(m > n) stop(paste("ppclass: maxterm (", m, ") must not exceed the number of observations (",
		n, ")", sep = ""))
	wt <- if(missing(wt)) rep(1, n) else as.double(wt)
	if(length(wt) != n || any(is.na(wt))) stop("length of wt must equal the number of observations")
	pri <- if(missing(priors)) 1e20 else as.double(priors)
	if(!missing(priors) && (length(pri) != q || any(is.na(pri)))) stop("there must be one prior per class")
	cst <- if(missing(costs)) 1e20 else as.double(costs)
	if(!missing(costs) && (length(cst) != q * q || any(is.na(cst)))) stop("costs must be a q by q matrix")
	pri <- c(pri, rep(0, q))[1:q]
	cst <- c(cst, rep(0, q * q))[1:(q * q)]
	nsmod <- m * (p + q + 2 * n) + 2 * q + 7
	nsp <- (q + 15) * n + 2 * q + 3 * p
	ndp <- p * (p + 1)/2 + 6 * p
	z <- .Fortran("smartc", m, mu, p, as.integer(q), n, as.single(wt), as.single(t(x)),
		as.single(class), pri = as.single(pri), as.single(cst), smod = single(nsmod),
		as.integer(nsmod), single(nsp), as.integer(nsp), double(ndp), as.integer(ndp),
		optlevel, as.single(sp), as.single(bass), ierr = integer(1))
	if(z$ierr != 0) stop(c(.ppreg.errors, "class must hold the class numbers 1 to q",
		"priors must not be negative and must not sum to 0",
		"costs must be at least 0 with a zero diagonal",
		"maxterm must not exceed the number of observations")[z$ierr])
	value <- list(smod = as.double(z$smod), priors = as.double(z$pri), costs = cst,
		levels = levels)
	oldClass(value) <- "ppclass"
	fit <- predict(value, x, risk = T)
	value$class <- fit$class
	value$risk <- fit$risk
	value
}

# The classes (and, with risk, their risks) of a ppclass model at the rows
# of newdata.
predict.ppclass <- function(object, newdata, risk = F, ...)
{
	smod <- object$smod
	if(!is.numeric(smod) || length(smod) < 7) stop("object has no model vector smod")
	newdata <- as.matrix(newdata)
	if(any(is.na(newdata))) stop("missing values are not allowed in newdata")
	if(ncol(newdata) != round(smod[2])) stop("newdata must have one column per predictor of the model")
	values <- .ppreg.predict(smod, newdata)
	cls <- integer(nrow(values))
	rsk <- double(nrow(values))
	pri <- as.single(object$priors)
	cst <- as.single(object$costs)
	smod <- as.single(smod)
	for(j in seq(length = nrow(values))) {
		z <- .Fortran("clsfy", pri, cst, as.single(values[j, ]), smod, length(smod),
			cls = integer(1), risk = single(1))
		cls[j] <- z$cls
		rsk[j] <- z$risk
	}
	if(!is.null(object$levels)) cls <- factor(object$levels[cls], levels = object$levels)
	if(risk) list(class = cls, risk = rsk) else cls
}
