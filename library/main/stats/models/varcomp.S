# Variance components: varcomp() with random factors marked by
# is.random(f) <- T.  MINQUE(0) is computed from the cross-products of y,
# X and the indicator columns of the random terms (compressed by column),
# with the fixed effects projected out; the fixed effects and predicted
# random effects then come from the generalised least-squares equations
# at the estimated variances, a component that MINQUE puts below 0
# counting as 0.

is.random <- function(x)
{
	if(is.data.frame(x)) return(sapply(x, is.random))
	r <- attr(x, "is.random")
	(!is.null(r) && r)
}

"is.random<-" <- function(x, value)
{
	if(!is.logical(value) || length(value) != 1 || is.na(value))
		stop("is.random needs one logical value")
	if(is.data.frame(x)) {
		for(i in seq(along = x)) if(is.factor(x[[i]])) x[[i]] <- "is.random<-"(x[[i]], value)
		return(x)
	}
	attr(x, "is.random") <- if(value) T else NULL
	x
}

varcomp <- function(formula, data, method = c("minque0", "reml", "ml"), subset, na.action = na.fail,
	control = list())
{
	call <- match.call()
	method <- match.arg(method)
	if(missing(formula) || !inherits(formula, "formula") || length(formula) != 3)
		stop("formula must be a two-sided formula")
	if(missing(data) || !is.data.frame(data)) stop("data must be a data frame")
	if(nrow(data) < 1) stop("data has no observations")
	control <- varcomp.control(control)
	tol <- control$tol
	mf <- .mixed.frame(formula, data, if(!missing(subset)) substitute(subset), na.action)
	n <- nrow(mf)
	if(is.null(n) || n < 1) stop("there are no observations to fit")
	y <- as.double(mf[[1]])
	tt <- terms(formula)
	fac <- attr(tt, "factors")
	labels <- attr(tt, "term.labels")
	vars <- dimnames(fac)[[1]]
	random <- logical(length(labels))
	for(j in seq(along = labels)) {
		vj <- vars[fac[, j] > 0]
		rv <- sapply(vj, function(v, data) !is.null(data[[v]]) && is.random(data[[v]]), data = data)
		random[j] <- any(rv)
		for(v in vj[rv]) {
			if(!is.factor(mf[[v]])) stop(paste("random factor", v, "is not a factor"))
			if(length(unique(as.character(mf[[v]]))) < 2)
				stop(paste("random factor", v, "has only one level"))
		}
	}
	if(!any(random)) stop("no random terms: mark random factors with is.random(f) <- T")
	# The fixed part: intercept and the terms not marked random.
	rhs <- paste(c(if(attr(tt, "intercept")) "1" else "-1", labels[!random]), collapse = " + ")
	X <- if(rhs == "1") matrix(1, n, 1, dimnames = list(NULL, "(Intercept)"))
		else model.matrix(terms(eval(parse(text = paste("~", rhs))[[1]])), mf)
	p <- ncol(X)
	# One indicator column for each observed cell of each random term.
	Z <- NULL
	ncol <- integer(0)
	znames <- character(0)
	for(j in seq(along = labels)[random]) {
		vj <- vars[fac[, j] > 0]
		cell <- do.call("paste", c(lapply(vj, function(v, mf) as.character(mf[[v]]), mf = mf), sep = ":"))
		lev <- sort(unique(cell))
		Zj <- outer(cell, lev, "==") + 0
		Z <- cbind(Z, Zj)
		ncol <- c(ncol, length(lev))
		znames <- c(znames, paste(labels[j], lev, sep = ""))
	}
	q <- ncol(Z)
	ncomp <- length(ncol)
	m <- ncomp + 1
	nz <- Z != 0
	zcnt <- as.integer(colSums(nz))
	zrow <- as.integer(row(Z)[nz])
	zval <- as.double(Z[nz])
	xd <- as.double(X)
	xcol <- seq(length = p)
	xtx <- .Fortran("wxx", n, xd, p, xcol, out = double(p * p))$out
	xty <- .Fortran("wxy", n, xd, p, xcol, y, out = double(p))$out
	yty <- .Fortran("wyy", n, y, out = double(1))$out
	xtz <- .Fortran("wxz", n, xd, p, xcol, q, zcnt, 0, 0, zrow, zval, double(n), out = double(p * q))$out
	zty <- .Fortran("wzy", n, y, q, zcnt, 0, 0, zrow, zval, double(n), out = double(q))$out
	ztz <- .Fortran("wzz", n, q, zcnt, 0, 0, zrow, zval, double(n), double(n), out = double(q * q))$out
	pr <- .Fortran("projzy", p, q, xtx = xtx, xty = xty, xtz = xtz, yty = yty, zty = zty, ztz = ztz,
		double(p), rcond = double(1), info = integer(1))
	if(pr$info != 0) stop("the fixed effects are linearly dependent")
	K <- .Fortran("kmatz", as.integer(n - p), q, ncomp, m, ncol, pr$ztz, K = double(m * m))$K
	mq <- .Fortran("minqz", 0, ncomp, m, ncol, tol = tol, pr$yty, pr$zty, K, double(m * m),
		sv = double(m), double(m), theta = double(m), info = integer(1))
	if(mq$info != 0) stop("the singular value decomposition of the MINQUE equations failed")
	variances <- mq$theta
	vnames <- c(labels[random], "Residuals")
	cross <- list(n = n, p = p, q = q, ncomp = ncomp, ncol = ncol, xtx = xtx, xty = xty, yty = yty,
		xtz = xtz, zty = zty, ztz = ztz)
	if(method == "minque0") {
		# Generalised least squares at the estimated variances.  MINQUE
		# may put a component below 0 (with equal group means it does,
		# and then V is singular or indefinite): such a component counts
		# as 0 there, so that V stays positive definite.
		if(variances[m] <= 0)
			stop("MINQUE puts the residual variance at or below 0: the fixed effects cannot be estimated")
		gls <- .varcomp.gls(cross, c(pmax(variances[1:ncomp], 0), variances[m]))
		fit <- list(variances = variances, coefficients = gls$coefficients, var.coef = gls$var.coef,
			ranef = gls$ranef, method = method, call = call, sv = mq$sv)
	}
	else {
		# MINQUE starts the search; a component it puts at or below 0
		# starts at a tenth of the residual variance (a ratio of 0 is a
		# stationary point of the search).
		res0 <- if(variances[m] > 0) variances[m] else pr$yty / (n - p)
		start <- c(ifelse(variances[1:ncomp] > 0, variances[1:ncomp], res0 / 10), res0)
		fit <- if(method == "reml") .varcomp.reml(cross, pr, start, control)
			else .varcomp.ml(cross, start, control)
		fit$method <- method
		fit$call <- call
		fit$df.residual <- n - p
		fit$sv <- mq$sv
		dimnames(fit$var.variances) <- list(vnames, vnames)
		if(fit$convergence > 4 && fit$convergence != 5)
			warning(paste("the likelihood search stopped without converging (code ", fit$convergence, ")",
				sep = ""))
	}
	names(fit$variances) <- vnames
	names(fit$coefficients) <- dimnames(X)[[2]]
	dimnames(fit$var.coef) <- list(dimnames(X)[[2]], dimnames(X)[[2]])
	names(fit$ranef) <- znames
	class(fit) <- "varcomp"
	fit
}

varcomp.control <- function(control = list())
{
	if(!is.list(control)) stop("control must be a list")
	known <- c("tol", "xctol", "var.tol", "fd.step", "method")
	bad <- names(control)[!(names(control) %in% known)]
	if(length(bad)) stop(paste("unknown control argument:", bad[1]))
	num <- function(x, default, name)
	{
		if(is.null(x)) return(default)
		if(!is.numeric(x) || length(x) != 1 || is.na(x) || x < 0)
			stop(paste("control argument", name, "must be one number not below 0"))
		as.double(x)
	}
	method <- if(is.null(control$method)) 2 else control$method
	if(!is.numeric(method) || length(method) != 1 || is.na(method) || !any(method == c(0, 1, 2)))
		stop("control argument method must be 0 (values), 1 (gradient) or 2 (Hessian)")
	list(tol = num(control$tol, 1e-12, "tol"), xctol = num(control$xctol, 1e-10, "xctol"),
		var.tol = num(control$var.tol, 1e-12, "var.tol"), fd.step = num(control$fd.step, 1e-9, "fd.step"),
		method = as.integer(method))
}

# The PORT work lengths for npar parameters, with room to spare; a fit
# that reports them too short (codes 13, 14) is run again with the
# lengths it asked for.
.varcomp.work <- function(npar) list(liv = as.integer(60 + 3 * npar), lv = as.integer(100 + npar * (npar + 32)))

# Runs a likelihood search, run(work lengths, data), once more with the
# lengths the minimiser asks for when the first were too short.
.varcomp.search <- function(run, npar, data)
{
	w <- .varcomp.work(npar)
	for(pass in 1:2) {
		z <- run(w, data)
		if(z$conv != 13 && z$conv != 14) break
		w <- list(liv = z$liv, lv = z$lv)
	}
	if(z$info < 0) stop("the starting variances are not valid")
	if(z$info > 0) stop("the likelihood search met a singular factor")
	z
}

# Generalised least squares from the plain cross-products at the given
# variances: the fixed effects, their covariance and the predicted random
# effects (sigma_k^2 / sigma^2) Z_k'V^-1 (y - X beta).
.varcomp.gls <- function(cross, variances)
{
	p <- cross$p
	q <- cross$q
	m <- cross$ncomp + 1
	s <- sqrt(variances[1:cross$ncomp] / variances[m])
	hy <- .Fortran("hyz", 1, q, cross$ncomp, cross$ncol, yty = cross$yty, zty = cross$zty, ztz = cross$ztz, s,
		R = double(q * q), u = double(q), M = double(q * q), info = integer(1))
	if(hy$info != 0) stop("the random-effects factor is not positive definite")
	hx <- .Fortran("hx", 1, p, q, cross$ncomp, cross$ncol, xtx = cross$xtx, xty = cross$xty, xtz = cross$xtz, s,
		hy$R, hy$u, hy$M, nmat = double(q * p), info = integer(1))
	xvx <- matrix(hx$xtx, p, p)
	al <- .Fortran("getalf", p, xvx, hx$xty, alpha = double(p), info = integer(1))
	if(hx$info != 0 || al$info != 0) stop("the fixed effects are linearly dependent")
	beta <- al$alpha
	e <- hy$zty - as.vector(t(matrix(hx$xtz, p, q)) %*% beta)
	list(coefficients = beta, var.coef = variances[m] * solve(xvx), ranef = rep(s^2, cross$ncol) * e)
}

# The information matrix of (sigma_1^2 .. sigma_ncomp^2, sigma^2[, beta])
# from the packed Hessian h (component rows and fixed-effect rows) and the
# residual variance's row found by differences.
.varcomp.information <- function(h, nvar, npar, hvv, hkv, hbv)
{
	H <- matrix(0, npar, npar)
	k <- 0
	for(i in 1:npar) for(j in 1:i) {
		k <- k + 1
		H[i, j] <- H[j, i] <- h[k]
	}
	H[nvar, 1:(nvar - 1)] <- H[1:(nvar - 1), nvar] <- hkv
	H[nvar, nvar] <- hvv
	if(npar > nvar) H[nvar + seq(length = npar - nvar), nvar] <- H[nvar, nvar + seq(length = npar - nvar)] <- hbv
	H
}

# The residual variance's row by forward differences at steps d and 2d
# (step bases b and 4b), combined as 2 h(d) - h(2d) to cancel the error of
# first order in d.
.varcomp.extrapolate <- function(fd)
{
	for(r in fd) .varcomp.check(r, "residual-variance difference")
	out <- list(hvv = 2 * fd[[1]]$hvv - fd[[2]]$hvv, hkv = 2 * fd[[1]]$hkv - fd[[2]]$hkv)
	if(!is.null(fd[[1]]$hbv)) out$hbv <- 2 * fd[[1]]$hbv - fd[[2]]$hbv
	out
}

.varcomp.check <- function(r, what)
{
	if(r$info != 0) stop(paste("the", what, "failed (code ", r$info, ")", sep = ""))
}

# Restricted likelihood: zonly on the cross-products with the fixed
# effects projected out, n - p observations.
.varcomp.reml <- function(cross, pr, start, control)
{
	q <- cross$q
	ncomp <- cross$ncomp
	ncol <- cross$ncol
	m <- ncomp + 1
	nobs <- as.integer(cross$n - cross$p)
	z <- .varcomp.search(function(w, d)
		.Fortran("zonly", method = d$control$method, d$nobs, d$q, d$ncomp, d$m, d$ncol, yty = d$pr$yty,
			d$pr$zty, d$pr$ztz, par = as.double(d$start), gsave = double(d$m), double(d$m), double(d$m),
			double(d$m * (d$m + 1) / 2), liv = w$liv, integer(w$liv), lv = w$lv, double(w$lv), double(d$q),
			double(max(d$q * d$q, d$m)), double(max(d$q * d$q, d$m * (d$m + 1) / 2)), double(d$q),
			double(d$q * d$q), d$control$var.tol, d$control$xctol, fval = double(1), rcond = double(1),
			gnorm = double(1), niter = integer(1), nfeval = integer(1), nfcall = integer(1), ngcall = integer(1),
			conv = integer(1), info = integer(1)), m,
		list(control = control, nobs = nobs, q = q, ncomp = ncomp, m = m, ncol = ncol, pr = pr, start = start))
	variances <- z$par
	sig2 <- variances[m]
	# The observed information at the estimates.
	s <- sqrt(variances[1:ncomp] / sig2)
	f <- .Fortran("getsmw", q, ncomp, ncol, pr$ztz, s, double(q), R = double(q * q), double(1), info = integer(1))
	.varcomp.check(f, "factorisation at the estimates")
	u <- .Fortran("upxz", 0, q, ncomp, ncol, 0, 0, double(1), pr$zty, s, f$R, double(1), u = double(q), info = integer(1))$u
	Q <- (pr$yty - sum(u^2)) / sig2
	f0 <- nobs * log(sqrt(sig2)) + sum(log(abs(diag(matrix(f$R, q, q))))) + Q / 2
	co <- .Fortran("coz", 0, nobs, q, ncomp, m, ncol, pr$zty, pr$ztz, u, double(q * q), double(q * q), 0, 0, Q, s,
		0, sig2, double(q), f$R, g = double(m), h = double(m * (m + 1) / 2), info = integer(1))
	.varcomp.check(co, "Hessian")
	fd <- lapply(control$fd.step * c(1, 4), function(b, nobs, q, ncomp, ncol, pr, variances, sig2, g0, f0)
		.Fortran("fdz", nobs, q, ncomp, 0, ncol, pr$yty, pr$zty, pr$ztz, double(q), double(q),
			variances[1:ncomp], sig2, g0, double(q * q), double(ncomp), hvv = double(1), hkv = double(ncomp),
			f0, b, info = integer(1)), nobs = nobs, q = q, ncomp = ncomp, ncol = ncol, pr = pr,
		variances = variances, sig2 = sig2, g0 = co$g, f0 = f0)
	fd <- .varcomp.extrapolate(fd)
	H <- .varcomp.information(co$h, m, m, fd$hvv, fd$hkv, double(0))
	gls <- .varcomp.gls(cross, variances)
	# The restricted log-likelihood: that of n - p error contrasts.
	loglik <- -(z$fval + nobs / 2 * log(2 * pi))
	list(variances = variances, coefficients = gls$coefficients, var.coef = gls$var.coef, ranef = gls$ranef,
		information = H, var.variances = solve(H), loglik = loglik, convergence = z$conv,
		iterations = z$niter)
}

# Maximum likelihood: mlxz with the fixed effects among the parameters,
# started from least squares.
.varcomp.ml <- function(cross, start, control)
{
	n <- cross$n
	p <- cross$p
	q <- cross$q
	ncomp <- cross$ncomp
	ncol <- cross$ncol
	m <- ncomp + 1
	npar <- m + p
	beta0 <- solve(matrix(cross$xtx, p, p), cross$xty)
	lh <- npar * (npar + 1) / 2
	z <- .varcomp.search(function(w, d)
		.Fortran("mlxz", method = d$control$method, d$n, d$p, d$q, d$ncomp, d$ncomp + 1, d$ncol, d$xtx, d$xty,
			d$xtz, yty = d$yty, d$zty, d$ztz, par = as.double(d$par), gsave = double(d$npar), double(d$npar),
			double(d$npar), double(d$lh), liv = w$liv, integer(w$liv), lv = w$lv, double(w$lv),
			double(d$q * d$p), double(d$q), double(max(d$q * d$q, d$npar)), double(d$p * d$q),
			double(max(d$q * d$q, d$lh)), double(d$q), double(d$q * d$q), double(d$p * d$p), double(d$p),
			double(d$p), d$control$var.tol, d$control$xctol, fval = double(1), rcond = double(1),
			gnorm = double(1), niter = integer(1), nfeval = integer(1), nfcall = integer(1), ngcall = integer(1),
			conv = integer(1), info = integer(1)), npar,
		c(cross, list(control = control, par = c(start, beta0), npar = npar, lh = lh)))
	variances <- z$par[1:m]
	beta <- z$par[m + 1:p]
	sig2 <- variances[m]
	s <- sqrt(variances[1:ncomp] / sig2)
	f <- .Fortran("getsmw", q, ncomp, ncol, cross$ztz, s, double(q), R = double(q * q), double(1),
		info = integer(1))
	.varcomp.check(f, "factorisation at the estimates")
	up <- .Fortran("upxz", p, q, ncomp, ncol, 0, 0, cross$xtz, cross$zty, s, f$R, nmat = double(q * p),
		u = double(q), info = integer(1))
	N <- matrix(up$nmat, q, p)
	xvx <- matrix(cross$xtx, p, p) - t(N) %*% N
	xvy <- cross$xty - as.vector(t(N) %*% up$u)
	Q <- (cross$yty - sum(up$u^2) - 2 * sum(beta * xvy) + sum(beta * (xvx %*% beta))) / sig2
	f0 <- n * log(sqrt(sig2)) + sum(log(abs(diag(matrix(f$R, q, q))))) + Q / 2
	co <- .Fortran("coxz", 0, n, p, q, ncomp, m, ncol, cross$xtx, cross$xty, cross$xtz, cross$zty, cross$ztz,
		up$nmat, up$u, double(q * q), double(p * q), double(q * q), double(p * p), 0, 0, 0, Q, s, 0, sig2, beta,
		double(q), f$R, g = double(npar), h = double(lh), info = integer(1))
	.varcomp.check(co, "Hessian")
	fd <- lapply(control$fd.step * c(1, 4), function(b, cross, variances, sig2, beta, g0, f0)
		.Fortran("fdxz", cross$n, cross$p, cross$q, cross$ncomp, cross$ncomp + 1, cross$ncol, cross$xtx,
			cross$xty, cross$xtz, cross$yty, cross$zty, cross$ztz, double(cross$q * cross$p), double(cross$q),
			double(cross$q), double(cross$p), double(cross$p), variances[1:cross$ncomp], sig2, beta, g0,
			double(cross$q * cross$q), double(cross$ncomp), hvv = double(1), hkv = double(cross$ncomp),
			hbv = double(cross$p), f0, b, info = integer(1)), cross = cross, variances = variances,
		sig2 = sig2, beta = beta, g0 = co$g, f0 = f0)
	fd <- .varcomp.extrapolate(fd)
	H <- .varcomp.information(co$h, m, npar, fd$hvv, fd$hkv, fd$hbv)
	V <- solve(H)
	gls <- .varcomp.gls(cross, variances)
	list(variances = variances, coefficients = beta, var.coef = gls$var.coef, ranef = gls$ranef,
		information = H, var.variances = V[1:m, 1:m, drop = F], loglik = -(z$fval + n / 2 * log(2 * pi)),
		convergence = z$conv, iterations = z$niter)
}

ranef.varcomp <- function(object, ...) object$ranef
coef.varcomp <- function(object, ...) object$coefficients

print.varcomp <- function(x, ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\nVariance estimates (", x$method, "):\n", sep = "")
	if(is.null(x$var.variances)) print(x$variances, ...)
	else {
		print(rbind(Estimate = x$variances, "Std. Error" = sqrt(diag(x$var.variances))), ...)
		cat("\nLog-likelihood", if(x$method == "reml") " (restricted)", ": ", format(x$loglik), "\n", sep = "")
	}
	cat("\nFixed effects:\n")
	print(x$coefficients, ...)
	cat("\nRandom effects:\n")
	print(x$ranef, ...)
	invisible(x)
}

# Intervals of a likelihood fit's variances from the normal approximation
# of each log variance (standard error se / estimate, from the inverse
# information), mapped back, so that the bounds stay positive; a variance
# estimated at 0 has no interval.  The fixed effects use the t
# distribution on n - p degrees of freedom.
intervals.varcomp <- function(object, level = 0.95, ...)
{
	if(!is.numeric(level) || length(level) != 1 || is.na(level) || level <= 0 || level >= 1)
		stop("level must be one number between 0 and 1")
	if(is.null(object$var.variances))
		stop(paste("intervals need a likelihood fit (method \"reml\" or \"ml\"), not", object$method))
	est <- object$variances
	z <- qnorm(1 - (1 - level) / 2)
	w <- ifelse(est > 0, z * sqrt(diag(object$var.variances)) / est, NA)
	var <- cbind(lower = est * exp(-w), "est." = est, upper = est * exp(w))
	dimnames(var)[[1]] <- names(est)
	b <- object$coefficients
	h <- qt(1 - (1 - level) / 2, object$df.residual) * sqrt(diag(object$var.coef))
	fixed <- cbind(lower = b - h, "est." = b, upper = b + h)
	dimnames(fixed)[[1]] <- names(b)
	list(variances = var, fixed = fixed)
}
