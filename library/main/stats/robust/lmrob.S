# Robust MM regression: lmRob (a high-breakdown S-estimate by resampling,
# enumeration or genetic search, then an efficient M-estimate from it with
# the scale held), its control list, methods and summary with the test for
# bias, and the M-regression rreg over the same reweighting routine.

# Numbers of any class (is.numeric is false for a named vector).
.lmRob.numeric <- function(v) mode(v) == "numeric" && !is.factor(v)

# Family codes of the loss routines.
.lmRob.family <- function(name)
{
	codes <- c(optimal = 1, bisquare = 2, huber = 3)
	code <- codes[casefold(name)]
	if(length(code) != 1 || is.na(code)) return(NA)
	as.integer(code)
}

# One of the four loss functions (psi, rho, psp = psi', chi) of a family at x.
.lmRob.loss <- function(what, x, ipsi, cc)
{
	x <- as.double(x)
	if(length(x) == 0) return(x)
	.Fortran(paste("s_", what, "amm", sep = ""), length(x), x, y = double(length(x)), as.integer(ipsi),
		as.double(cc))$y
}

# The expectation of f(Z) at the standard normal, f piecewise smooth with
# its knots given: Simpson's rule on each piece between the knots and +-12.
.lmRob.normal.mean <- function(f, knots, ipsi, cc)
{
	k <- sort(unique(c(-12, 12, knots[abs(knots) < 12])))
	total <- 0
	for(i in seq(length = length(k) - 1)) {
		z <- seq(k[i], k[i + 1], length = 801)
		h <- (k[i + 1] - k[i]) / 800
		w <- rep(c(2, 4), length = 801)
		w[1] <- 1
		w[801] <- 1
		total <- total + sum(w * f(z, ipsi, cc) * dnorm(z)) * h / 3
	}
	total
}

.lmRob.knots <- function(ipsi, cc)
{
	if(ipsi == 1) c(-3, -2, 2, 3) * cc else c(-cc, cc)
}

# The largest value of chi (its bound), which the breakdown point halves.
.lmRob.chi.max <- function(ipsi, cc) if(ipsi == 1) 3.25 * cc^2 else 1

# 1 - the mean of chi at the normal over its bound: increasing in cc.
.lmRob.chi.rest <- function(ipsi, cc)
	1 - .lmRob.normal.mean(function(z, ipsi, cc) .lmRob.loss("chi", z, ipsi, cc), .lmRob.knots(ipsi, cc), ipsi,
		cc) / .lmRob.chi.max(ipsi, cc)

# The asymptotic efficiency at the normal of the M-estimate with psi.
.lmRob.efficiency <- function(ipsi, cc)
{
	k <- .lmRob.knots(ipsi, cc)
	m1 <- .lmRob.normal.mean(function(z, ipsi, cc) .lmRob.loss("psp", z, ipsi, cc), k, ipsi, cc)
	m2 <- .lmRob.normal.mean(function(z, ipsi, cc) .lmRob.loss("psi", z, ipsi, cc)^2, k, ipsi, cc)
	m1^2 / m2
}

# The root in (lo, hi) of an increasing function g(cc) - target, by bisection.
.lmRob.solve <- function(g, target, lo, hi, ipsi)
{
	for(i in 1:60) {
		mid <- (lo + hi) / 2
		if(g(ipsi, mid) < target) lo <- mid else hi <- mid
	}
	(lo + hi) / 2
}

# The tuning constants: c1 of the final M-estimate for its efficiency, and
# c0 of the S-estimate for a breakdown point of 1/2 with a consistent scale
# (the mean of chi at the normal is half its bound), with b that half.
.lmRob.tuning <- function(control)
{
	f0 <- .lmRob.family(control$weight[1])
	f1 <- .lmRob.family(control$weight[2])
	c1 <- .lmRob.solve(.lmRob.efficiency, control$efficiency, 0.05, 20, f1)
	c0 <- .lmRob.solve(.lmRob.chi.rest, 0.5, 0.05, 20, f0)
	list(ipsi0 = f0, c0 = c0, b0 = 0.5 * .lmRob.chi.max(f0, c0), ipsi1 = f1, c1 = c1)
}

# tlo: relative tolerance of the iterations; tua: pseudorank tolerance; mxr,
# mxf, mxs: iteration limits of the refinement of the S-estimate, of the
# final M-estimate and of each scale; seed: the resampling stream's seed.
lmRob.robust.control <- function(tlo = 1e-04, tua = 1.5e-06, mxr = 50, mxf = 50, mxs = 50,
	initial.alg = "Auto", final.alg = "MM", seed = 1313, efficiency = 0.9, weight = c("Optimal", "Optimal"))
{
	positive <- function(v) .lmRob.numeric(v) && length(v) == 1 && !is.na(v) && v > 0
	count <- function(v) .lmRob.numeric(v) && length(v) == 1 && !is.na(v) && v >= 1 && v == floor(v)
	for(a in c("tlo", "tua")) if(!positive(get(a))) stop(paste(a, "must be one positive number"))
	for(a in c("mxr", "mxf", "mxs")) if(!count(get(a))) stop(paste(a, "must be a positive count"))
	algs <- c("Auto", "Random", "Exhaustive", "Genetic")
	if(!is.character(initial.alg) || length(initial.alg) != 1 || is.na(match(casefold(initial.alg), casefold(algs))))
		stop(paste("initial.alg must be one of", paste("\"", algs, "\"", sep = "", collapse = ", ")))
	initial.alg <- algs[match(casefold(initial.alg), casefold(algs))]
	if(!is.character(final.alg) || length(final.alg) != 1 || casefold(final.alg) != "mm")
		stop("final.alg must be \"MM\"")
	if(!.lmRob.numeric(efficiency) || length(efficiency) != 1 || is.na(efficiency) || efficiency <= 0.5 ||
		efficiency >= 1)
		stop("efficiency must lie strictly between 0.5 and 1")
	if(!is.character(weight) || length(weight) != 2 || any(is.na(match(casefold(weight), c("optimal", "bisquare")))))
		stop("weight must be two of \"Optimal\" and \"Bisquare\" (the initial and the final loss)")
	if(!.lmRob.numeric(seed) || length(seed) != 1 || is.na(seed) || seed < 0 || seed >= 2^31 || seed != floor(seed))
		stop("seed must be a whole number in 0 to 2^31 - 1")
	list(tlo = as.double(tlo), tua = as.double(tua), mxr = as.integer(mxr), mxf = as.integer(mxf),
		mxs = as.integer(mxs), initial.alg = initial.alg, final.alg = "MM", seed = as.integer(seed),
		efficiency = as.double(efficiency),
		weight = casefold(weight))
}

# The M-scale of residuals r for the initial loss, from the start s.
.lmRob.scale <- function(r, p, s, tune, control)
{
	n <- length(r)
	z <- .Fortran("s_rsigmm", as.double(r), double(n), as.double(s), as.integer(n), as.integer(p),
		control$tlo, 1:1, 1:1, control$mxs, nit = integer(1), sigmaf = as.double(s), double(n), double(n),
		tune$ipsi0, tune$c0, tune$b0, 0.6745)
	z$sigmaf
}

# The reweighting routine from coefficients theta and scale sigma: isigma 0
# holds the scale, 1 re-estimates it by the M-scale, 2 by the median of the
# absolute residuals over bet0.
.lmRob.irls <- function(X, y, theta, sigma, ipsi, cc, b, isigma, maxit, control, w = NULL, bet0 = 0.6745)
{
	n <- nrow(X)
	p <- ncol(X)
	X <- matrix(as.double(X), n, p)
	ncov <- as.integer(p * (p + 1) / 2)
	cov <- double(ncov)
	cov[(1:p) * (2:(p + 1)) / 2] <- 1
	psp0 <- .lmRob.loss("psp", 0, ipsi, cc)
	z <- .Fortran("s_rwagmm", X, as.double(y), theta = as.double(theta),
		if(is.null(w)) double(n) else as.double(w), cov, psp0, as.double(sigma), as.integer(n),
		as.integer(p), as.integer(n), ncov, ncov, control$tlo, as.double(1), control$tua,
		if(is.null(w)) 1:1 else 2:2, as.integer(isigma), 1:1, as.integer(maxit), control$mxs,
		nit = integer(1), sigmaf = double(1), rs = double(n), delta = double(p), sc = double(n), double(p),
		double(p), double(p), integer(p), double(n), double(n * p), as.integer(ipsi), as.double(cc),
		as.double(b), as.double(bet0))
	list(coef = z$theta, scale = z$sigmaf, residuals = z$rs, iterations = z$nit,
		converged = z$nit < maxit, weights = z$sc / psp0)
}

# The S-estimate by the search the control names.  "Auto" enumerates every
# subset when there are at most 5000 of them, else draws nrep at random.
# A refusal is its message.
.lmRob.initial <- function(X, y, tune, control, nrep, genetic.control)
{
	n <- nrow(X)
	p <- ncol(X)
	X <- matrix(as.double(X), n, p)
	alg <- control$initial.alg
	if(!is.null(genetic.control) && alg == "Auto") alg <- "Genetic"
	nsub <- choose(n, p)
	if(alg == "Auto") alg <- if(nsub <= 5000) "Exhaustive" else "Random"
	if(alg == "Genetic") {
		gc <- genetic.control
		if(is.null(gc)) gc <- list()
		if(!is.list(gc)) return("genetic.control must be a list")
		known <- c("popsize", "mutate.prob", "random.n", "births.n", "stock", "maxslen")
		bad <- names(gc)[is.na(match(names(gc), known))]
		if(length(bad)) return(paste("genetic.control has no component", bad[1]))
		if(is.null(gc$popsize)) gc$popsize <- 10 * p
		if(is.null(gc$mutate.prob)) gc$mutate.prob <- c(0.15, 0.2, 0.2, 0.2)
		if(is.null(gc$random.n)) gc$random.n <- 50
		if(is.null(gc$births.n)) gc$births.n <- 50 + 15 * p^2
		if(is.null(gc$stock)) gc$stock <- list()
		if(is.null(gc$maxslen)) gc$maxslen <- p
		g <- .genetic.setup(n, p, gc$popsize, gc$mutate.prob, gc$random.n, gc$births.n, gc$stock, gc$maxslen)
		if(is.character(g)) return(g)
		hi <- g$maxslen
		z <- .Fortran("s_genemm", X, as.double(y), as.integer(n), as.integer(p), g$popsize, g$prob, g$random.n,
			g$births.n, pop = g$pop, hi, obj = double(g$popsize), integer(2 * hi), size = g$size, g$nstart,
			g$csel, 1:1, control$tlo, control$tua, control$mxs, smin = double(1), theta = double(p),
			rs = double(n), double(n), integer(p), double(p), double(p), double(hi), double(hi), double(p),
			double(hi * p), cand = integer(hi), tune$ipsi0, tune$c0, tune$b0, 0.6745)
		best <- order(z$obj)[1]
		return(list(coef = z$theta, scale = z$smin, residuals = z$rs, subset = sort(z$cand[seq(length = z$size[best])]),
			exact = z$smin == 0, alg = alg))
	}
	isamp <- if(alg == "Exhaustive") 3:3 else 1:1
	if(is.null(nrep)) nrep <- if(alg == "Exhaustive") nsub else max(500, min(10000, ceiling(log(0.001) / log(1 - 0.5^p))))
	if(!.lmRob.numeric(nrep) || length(nrep) != 1 || is.na(nrep) || nrep < 1) return("nrep must be a positive count")
	if(alg == "Exhaustive") nrep <- min(nrep, nsub)
	if(nrep >= 2^31) nrep <- 2^31 - 1
	nw <- p * p + 2 * p + 3 * p + n
	z <- .Fortran("s_hsesmm", X, as.double(y), as.integer(n), as.integer(p), as.integer(p), as.integer(n),
		as.integer(nw), as.integer(2 * p), isamp, 1:1, as.integer(nrep), 1e-10 * mean(abs(y)), control$tlo,
		control$tua, control$mxs, iseed = control$seed, ierr = integer(1), smin = double(1),
		theta = double(p), rs = double(n), it1 = integer(p), double(nw), integer(2 * p), tune$ipsi0,
		tune$c0, tune$b0, 0.6745)
	if(z$ierr == 2)
		return("no subset of the observations gives a design of full rank: the initial estimate is not defined")
	list(coef = z$theta, scale = z$smin, residuals = z$rs, subset = z$it1, exact = z$ierr == 1, alg = alg,
		nrep = nrep)
}

lmRob <- function(formula, data, weights, subset, na.action, model = T, x = F, y = F, contrasts = NULL,
	nrep = NULL, robust.control = lmRob.robust.control(...), genetic.control = NULL, ...)
{
	call <- match.call()
	for(a in c("model", "x", "y")) {
		v <- get(a)
		if(!is.logical(v) || length(v) != 1 || is.na(v)) stop(paste(a, "must be T or F"))
	}
	m <- .lm.frame(call, c("formula", "data", "weights", "subset", "na.action"), sys.parent())
	Terms <- attr(m, "terms")
	yv <- model.response(m)
	if(!is.null(yv) && (mode(yv) != "numeric" || length(dim(yv))))
		stop("the response must be one numeric vector")
	w <- model.weights(m)
	problem <- .lm.check(m, yv, w)
	if(!is.null(problem)) stop(problem)
	if(any(!is.finite(yv))) stop("infinite values in the response are not allowed")
	X <- .lm.model.matrix(Terms, m, contrasts)
	if(any(!is.finite(X))) stop("infinite values in the design are not allowed")
	control <- robust.control
	if(!is.list(control) || is.null(control$weight)) stop("robust.control must be a list from lmRob.robust.control")
	Xd <- unclass(X) + 0
	attr(Xd, "assign") <- NULL
	attr(Xd, "contrasts") <- NULL
	yd <- as.double(yv)
	# Weights scale the rows of the fit; rows of zero weight are left out.
	if(!is.null(w)) {
		keep <- w > 0
		Xd <- sqrt(w[keep]) * Xd[keep, , drop = F]
		yd <- sqrt(w[keep]) * yd[keep]
	}
	n <- nrow(Xd)
	if(ncol(Xd) == 0) stop("the model has no coefficients")
	# Columns aliased with earlier ones get NA coefficients; the fit uses
	# the others.
	q <- qr(Xd)
	kept <- sort(q$pivot[seq(length = q$rank)])
	if(length(kept) < ncol(Xd)) Xd <- Xd[, kept, drop = F]
	p <- ncol(Xd)
	if(n <= p)
		stop(paste("fewer observations than coefficients: ", n, " observations for ", p,
			" coefficients leave no degrees of freedom for the residual scale", sep = ""))
	tune <- .lmRob.tuning(control)
	init <- .lmRob.initial(Xd, yd, tune, control, nrep, genetic.control)
	if(is.character(init)) stop(init)
	if(init$exact) {
		warning("the initial subset fits the data exactly: the residual scale is 0 and the fit is that subset's")
		final <- list(coef = init$coef, scale = 0, residuals = init$residuals, iterations = 0:0, converged = T,
			weights = rep(1, n))
	}
	else {
		# A local refinement of the S-estimate: reweighting with the scale
		# re-estimated, kept only when it lowers the scale.
		ref <- .lmRob.irls(Xd, yd, init$coef, init$scale, tune$ipsi0, tune$c0, tune$b0, 1, control$mxr, control)
		s <- .lmRob.scale(ref$residuals, p, init$scale, tune, control)
		if(s < init$scale) {
			init$coef <- ref$coef
			init$residuals <- ref$residuals
			init$scale <- s
		}
		final <- .lmRob.irls(Xd, yd, init$coef, init$scale, tune$ipsi1, tune$c1, 0, 0, control$mxf, control)
		if(!final$converged)
			warning(paste("the final M-estimate did not converge in", control$mxf, "iterations (mxf)"))
	}
	nm <- dimnames(X)[[2]]
	coef <- icoef <- rep(NA, length(nm))
	coef[kept] <- final$coef
	icoef[kept] <- init$coef
	names(coef) <- names(icoef) <- nm
	Xk <- unclass(X)[, kept, drop = F]
	fit <- as.vector(Xk %*% final$coef)
	resid <- as.vector(yv) - fit
	rn <- attr(m, "row.names")
	names(fit) <- names(resid) <- rn
	rw <- rep(0, length(yv))
	if(is.null(w)) rw <- final$weights else rw[w > 0] <- final$weights
	names(rw) <- rn
	value <- list(coefficients = coef, residuals = resid, fitted.values = fit, scale = final$scale,
		weights = rw, rank = p, df.residual = n - p, iterations = final$iterations, converged = final$converged,
		initial = list(coefficients = icoef, scale = init$scale, residuals = as.vector(yv) - as.vector(Xk %*% init$coef),
			alg = init$alg, subset = init$subset),
		tuning = tune, robust.control = control, assign = attr(X, "assign"), contrasts = attr(X, "contrasts"),
		xlevels = .lm.xlevels(m), terms = Terms, call = call, fit.x = Xd, fit.y = yd)
	if(!is.null(w)) value$prior.weights <- w
	if(!is.null(attr(m, "na.action"))) value$na.action <- attr(m, "na.action")
	if(model) value$model <- m
	if(x) value$x <- X
	if(y) value$y <- yv
	class(value) <- "lmRob"
	value
}

weights <- function(object, ...) UseMethod("weights")

weights.default <- function(object, ...) object$weights

coef.lmRob <- function(object, ...) object$coefficients

residuals.lmRob <- function(object, ...) object$residuals

fitted.lmRob <- function(object, ...) object$fitted.values

weights.lmRob <- function(object, ...) object$weights

print.lmRob <- function(x, ...)
{
	.lm.print.call(x$call)
	cat("\nCoefficients:\n")
	print(x$coefficients, ...)
	cat("\nDegrees of freedom:", length(x$residuals), "total;", x$df.residual, "residual\n")
	cat("Residual scale estimate:", format(x$scale), "\n")
	invisible(x)
}

# The covariance of the coefficients: sigma^2 times the correction factor
# of the M-estimate times (X'X)^-1, or NULL when X'X cannot be inverted.
.lmRob.cov <- function(object)
{
	X <- object$fit.x
	n <- nrow(X)
	p <- ncol(X)
	tune <- object$tuning
	s <- object$scale
	r <- as.double(object$fit.y - X %*% .lmRob.kept(object$coefficients))
	fh <- .Fortran("s_kffamm", r, as.integer(n), as.integer(p), as.double(s), fh = double(1), tune$ipsi1,
		tune$c1)$fh
	ncov <- as.integer(p * (p + 1) / 2)
	z <- .Fortran("s_ktasmm", X, as.integer(n), as.integer(p), as.integer(n), ncov, object$robust.control$tua,
		as.double(fh * s^2), double(ncov), cov = double(ncov), info = integer(1))
	if(z$info != 0 || !(s > 0)) return(NULL)
	cov <- matrix(0, p, p)
	for(i in 1:p) for(j in 1:i) cov[i, j] <- cov[j, i] <- z$cov[i * (i - 1) / 2 + j]
	nm <- names(.lmRob.kept(object$coefficients))
	dimnames(cov) <- list(nm, nm)
	cov
}

# The coefficients the fit estimated (aliased columns have NA).
.lmRob.kept <- function(coef) coef[!is.na(coef)]

# The robust R^2: how much the loss of the fit falls below that of the
# robust location (intercept) or of zero (no intercept), at the fit's scale.
.lmRob.r.squared <- function(object)
{
	tune <- object$tuning
	s <- object$scale
	if(!(s > 0)) return(NA)
	y <- object$fit.y
	X <- object$fit.x
	mu <- 0
	if(attr(object$terms, "intercept") > 0) {
		# The loss is bounded: start from the observation where it is least,
		# which also keeps one weight from vanishing.
		loss <- sapply(y, function(m, y, s, tune) sum(.lmRob.loss("rho", (y - m) / s, tune$ipsi1, tune$c1)), y, s,
			tune)
		one <- matrix(1, length(y), 1)
		mu <- .lmRob.irls(one, y, y[order(loss)[1]], s, tune$ipsi1, tune$c1, 0, 0, object$robust.control$mxf,
			object$robust.control)$coef
	}
	r <- as.double(y - X %*% .lmRob.kept(object$coefficients))
	l1 <- sum(.lmRob.loss("rho", r / s, tune$ipsi1, tune$c1))
	l0 <- sum(.lmRob.loss("rho", (y - mu) / s, tune$ipsi1, tune$c1))
	if(l0 == 0) return(NA)
	max(0, (l0 - l1) / l0)
}

# The test for bias of the final estimate against the initial one: twice
# the fall of the final loss from the initial to the final coefficients,
# standardised by mean(psi') / mean(psi^2), is chi-squared on p degrees of
# freedom when the initial estimate carries no bias.
.lmRob.bias.test <- function(object)
{
	tune <- object$tuning
	s <- object$scale
	if(!(s > 0)) return(NULL)
	X <- object$fit.x
	y <- object$fit.y
	u1 <- as.double(y - X %*% .lmRob.kept(object$coefficients)) / s
	u0 <- as.double(y - X %*% .lmRob.kept(object$initial$coefficients)) / s
	l1 <- sum(.lmRob.loss("rho", u1, tune$ipsi1, tune$c1))
	l0 <- sum(.lmRob.loss("rho", u0, tune$ipsi1, tune$c1))
	a <- mean(.lmRob.loss("psp", u1, tune$ipsi1, tune$c1))
	b <- mean(.lmRob.loss("psi", u1, tune$ipsi1, tune$c1)^2)
	# The final estimate minimises the loss from the initial one, so a fall
	# below 0 is only the rounding of the iteration.
	stat <- max(2 * (l0 - l1) * a / b, 0)
	p <- ncol(X)
	c(statistic = stat, df = p, p.value = .pchisq.upper(stat, p))
}

summary.lmRob <- function(object, ...)
{
	cov <- .lmRob.cov(object)
	est <- object$coefficients
	rdf <- object$df.residual
	se <- rep(NA, length(est))
	if(!is.null(cov)) se[!is.na(est)] <- sqrt(diag(cov))
	tval <- est / se
	coef <- cbind(est, se, tval, .lm.p.t(tval, rdf))
	dimnames(coef) <- list(names(est), c("Value", "Std. Error", "t value", "Pr(>|t|)"))
	value <- list(call = object$call, residuals = object$residuals, coefficients = coef, scale = object$scale,
		df = c(object$rank, rdf, length(est)), r.squared = .lmRob.r.squared(object), cov = cov,
		bias.test = .lmRob.bias.test(object), initial.alg = object$initial$alg,
		efficiency = object$robust.control$efficiency, converged = object$converged,
		iterations = object$iterations)
	class(value) <- "summary.lmRob"
	value
}

print.summary.lmRob <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	rdf <- x$df[2]
	.lm.print.head(x, x$residuals, rdf, "Residuals:", digits)
	if(is.null(x$cov))
		cat("\nThe covariance of the coefficients is not available:",
			if(x$scale > 0) "the design's cross-product is not positive definite.\n"
			else "the residual scale is 0 (an exact fit).\n")
	cat("\nResidual scale estimate:", format(signif(x$scale, digits)), "on", rdf, "degrees of freedom\n")
	cat("Multiple R-Squared:", format(signif(x$r.squared, digits)), "\n")
	cat("Initial estimate:", x$initial.alg, "S-estimate; final MM-estimate with efficiency", x$efficiency, "\n")
	if(!x$converged) cat("The final estimate did not converge in", x$iterations, "iterations.\n")
	bt <- x$bias.test
	if(!is.null(bt)) {
		cat("\nTest for Bias of the final estimate against the initial one:\n")
		tab <- matrix(c(format(signif(bt[1], digits)), format(bt[2]), format(signif(bt[3], digits))), 1,
			dimnames = list("MM against S", c("statistic", "df", "p-value")))
		print(tab, quote = F)
	}
	invisible(x)
}

formula.lmRob <- function(object, ...) formula(object$terms)

model.frame.lmRob <- function(formula, ...)
{
	if(!is.null(formula$model)) return(formula$model)
	.lm.frame(formula$call, c("formula", "data", "weights", "subset", "na.action"), sys.parent())
}

predict.lmRob <- function(object, newdata, ...)
{
	if(missing(newdata)) return(object$fitted.values)
	z <- .lm.newdata.matrix(object, newdata)
	b <- object$coefficients
	fit <- as.vector(unclass(z$X)[, !is.na(b), drop = F] %*% b[!is.na(b)])
	names(fit) <- dimnames(z$X)[[1]]
	fit
}

# M-regression by iteratively reweighted least squares: Huber or bisquare
# weights tuned by cc, the scale re-estimated at each step as the median
# absolute residual over 0.6745 unless given.
rreg <- function(x, y, w, int = T, init, method = "huber", cc, iter = 20, acc = 1e-04, scale)
{
	call <- match.call()
	d <- .robust.regression(x, y, int)
	if(is.character(d)) stop(d)
	if(dim(d$y)[2] != 1) stop("y must be a single response")
	X <- d$x
	yv <- as.double(d$y)
	n <- d$n
	p <- d$p
	if(!is.character(method) || length(method) != 1 || is.na(match(method, c("huber", "bisquare"))))
		stop("method must be \"huber\" or \"bisquare\"")
	ipsi <- .lmRob.family(method)
	if(missing(cc)) cc <- if(method == "huber") 1.345 else 4.685
	if(!.lmRob.numeric(cc) || length(cc) != 1 || is.na(cc) || cc <= 0) stop("cc must be one positive number")
	if(!.lmRob.numeric(iter) || length(iter) != 1 || is.na(iter) || iter < 1) stop("iter must be a positive count")
	if(!.lmRob.numeric(acc) || length(acc) != 1 || is.na(acc) || acc <= 0) stop("acc must be one positive number")
	if(missing(w)) w <- NULL
	else if(!.lmRob.numeric(w) || length(w) != n || any(is.na(w)) || any(w < 0))
		stop(paste("w must be", n, "weights that are not negative"))
	if(missing(init)) init <- qr.coef(qr(X), yv)
	if(!.lmRob.numeric(init) || length(init) != p || any(is.na(init)))
		stop(paste("init must be", p, "starting coefficients"))
	isigma <- 2
	if(!missing(scale)) {
		if(!.lmRob.numeric(scale) || length(scale) != 1 || is.na(scale) || scale <= 0)
			stop("scale must be one positive number")
		isigma <- 0
		s0 <- scale
	}
	else {
		s0 <- median(abs(yv - X %*% init)) / 0.6745
		if(!(s0 > 0)) stop("the starting fit leaves more than half the residuals at 0: give scale")
	}
	control <- list(tlo = as.double(acc), tua = 1e-07, mxs = 1:1)
	z <- .lmRob.irls(X, yv, init, s0, ipsi, cc, 0, isigma, iter, control, w)
	if(!(z$scale > 1e-10))
		warning("the scale fell to 0 (more than half the residuals are 0): the fit stopped there")
	else if(!z$converged) warning(paste("rreg did not converge in", iter, "iterations"))
	coef <- z$coef
	names(coef) <- d$names
	fit <- as.vector(X %*% coef)
	structure(list(coefficients = coef, residuals = yv - fit, fitted.values = fit, scale = z$scale,
		weights = z$weights, iterations = z$iterations, converged = z$converged, call = call), class = "rreg")
}

print.rreg <- function(x, ...)
{
	.print.robust.fit(x, ...)
	cat("\nScale estimate:", format(x$scale), " iterations:", x$iterations, "\n")
	invisible(x)
}

coef.rreg <- function(object, ...) object$coefficients

# The loss functions of MM regression over a vector: ips 1 the optimal
# family, 2 bisquare, 3 Huber, tuned by xk.  Missing values stay missing;
# the result keeps the attributes of x.  A refusal is its message.
.loss.weight <- function(what, x, ips, xk)
{
	if(!.lmRob.numeric(x)) return("x must be numeric")
	if(!.lmRob.numeric(ips) || length(ips) != 1 || is.na(match(ips, 1:3)))
		return("ips must be 1 (optimal), 2 (bisquare) or 3 (Huber)")
	if(!.lmRob.numeric(xk) || length(xk) != 1 || is.na(xk) || xk <= 0) return("xk must be one positive number")
	value <- rep(NA, length(x))
	ok <- !is.na(x)
	# The routines take finite numbers: an infinite x is taken far out,
	# where every function but Huber's rho has its limit.
	xx <- as.double(x[ok])
	big <- is.infinite(xx)
	xx[big] <- sign(xx[big]) * 1e300
	v <- .lmRob.loss(what, xx, as.integer(ips), xk)
	if(what == "rho" && ips == 3) v[big] <- Inf
	value[ok] <- v
	attributes(value) <- attributes(x)
	value
}

psi.weight <- function(x, ips = 1, xk = 1.06)
{
	value <- .loss.weight("psi", x, ips, xk)
	if(is.character(value)) stop(value)
	value
}

rho.weight <- function(x, ips = 1, xk = 1.06)
{
	value <- .loss.weight("rho", x, ips, xk)
	if(is.character(value)) stop(value)
	value
}

psp.weight <- function(x, ips = 1, xk = 1.06)
{
	value <- .loss.weight("psp", x, ips, xk)
	if(is.character(value)) stop(value)
	value
}

chi.weight <- function(x, ips = 1, xk = 1.06)
{
	value <- .loss.weight("chi", x, ips, xk)
	if(is.character(value)) stop(value)
	value
}
