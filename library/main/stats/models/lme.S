# Linear mixed-effects models with one level of grouping: lme() and its
# methods.  The data are sorted by cluster, reduced once by lme_dcomp, and
# the profiled (restricted) likelihood of lme_loglik is minimised by nlminb
# over the unconstrained parameters of the random-effects factor L, where
# re.cov / sigma^2 = t(L) %*% L, together with those of a within-cluster
# correlation structure and a variance function (mixed_structures.S), which
# change the data before the reduction.

lme.control <- function(max.iter = 100, max.eval = 200, rel.tol = 1e-12, x.tol = 1e-10, ...)
list(max.iter = max.iter, max.eval = max.eval, rel.tol = rel.tol, x.tol = x.tol)

# The factor L for the unconstrained parameters of a structure: NULL when
# the parametrisation fails (the trial point is then rejected).
.lme.factor <- function(theta, q, structure, paramtr)
{
	q <- as.integer(q)
	if(structure == "identity") return(diag(rep(exp(theta[1]), q), q, q))
	if(structure == "diagonal") return(diag(exp(theta), q, q))
	routine <- switch(paramtr, matrixlog = "lme_matrixlog", cholesky = "lme_Cholesky",
		logcholesky = "lme_logCholesky", spherical = "lme_spherical", givens = "lme_Givens")
	L <- .C(routine, L = double(q * q), q, as.double(theta))$L
	if(any(is.na(L))) return(NULL)
	matrix(L, q, q)
}

# Unconstrained parameters whose factor gives t(L) %*% L = A (A positive
# definite), for the starting point.
.lme.theta <- function(A, structure, paramtr)
{
	q <- nrow(A)
	if(structure == "identity") return(log(mean(diag(A))) / 2)
	if(structure == "diagonal") return(log(diag(A)) / 2)
	upper <- function(m) m[row(m) <= col(m)]
	if(paramtr == "matrixlog") {
		e <- eigen(A, symmetric = T)
		return(upper(e$vectors %*% diag(log(e$values), q, q) %*% t(e$vectors)))
	}
	R <- chol(A)
	if(paramtr == "cholesky") return(upper(R))
	if(paramtr == "logcholesky") {
		d <- diag(R)
		R[row(R) == col(R)] <- log(d)
		return(upper(R))
	}
	if(paramtr == "spherical") {
		theta <- log(sqrt(colSums(R^2)))
		ang <- NULL
		for(j in seq(length = q)[-1]) {
			r <- sqrt(sum(R[1:j, j]^2))
			for(i in 1:(j - 1)) {
				a <- acos(max(-1, min(1, R[i, j] / r)))
				a <- min(max(a, 1e-8), pi - 1e-8)
				ang <- c(ang, log(a / (pi - a)))
				r <- r * sin(a)
			}
		}
		return(c(theta, ang))
	}
	# Givens: the eigenvalues' roots on the diagonal, rotations found by
	# search from the identity (the minimiser moves them from there).
	c(sqrt(eigen(A, symmetric = T)$values), rep(0, (q * (q - 1)) %/% 2))
}

# The model frame of the mixed-model fits, with the subset given as the
# caller's unevaluated expression (NULL for none), which model.frame
# evaluates over the data.
.mixed.frame <- function(formula, data, subset, na.action)
{
	if(is.null(subset)) model.frame(formula, data = data, na.action = na.action)
	else eval(substitute(model.frame(formula, data = data, subset = S, na.action = na.action),
		list(S = subset)))
}

.lme.formula.rhs <- function(f, what)
{
	if(!inherits(f, "formula")) stop(paste(what, "must be a formula"))
	f[[length(f)]]
}

# The profiled objective at the unconstrained parameters theta (random-effects
# factor, then the ns parameters of the serial structure and the variance
# function): Inf for a rejected trial point.
.lme.objective <- function(theta, red, dims, q, structure, paramtr, ns, sdata)
{
	nre <- length(theta) - ns
	L <- .lme.factor(theta[seq(length = nre)], q, structure, paramtr)
	if(is.null(L)) return(Inf)
	if(ns > 0) {
		red <- .lme.reduce(theta[nre + seq(length = ns)], sdata, dims)
		if(is.null(red)) return(Inf)
	}
	p <- dims[1]
	M <- dims[4]
	.C("lme_loglik", as.double(L), dims, red$r11, red$r10, red$c1, red$r00, red$c0,
		red$rss0, red$k, 0:0, double(p), double(p * p), double(M * q + red$ext), double(1),
		value = red$logdet, red$ext)$value
}

lme <- function(fixed, random, cluster, data, subset,
	est.method = c("RML", "ML"),
	re.structure = c("unstructured", "diagonal", "identity"),
	re.paramtr = c("matrixlog", "cholesky", "logcholesky", "spherical", "givens"),
	serial.structure = c("identity", "ar1", "car1", "ar2", "ma1", "ma2", "arma11", "compsymm"),
	serial.covariate, correlation, weights, na.action = na.fail, control = lme.control())
{
	call <- match.call()
	est.method <- match.arg(est.method)
	re.structure <- match.arg(re.structure)
	re.paramtr <- match.arg(re.paramtr)
	serial.structure <- match.arg(serial.structure)
	if(missing(fixed) || !inherits(fixed, "formula") || length(fixed) != 3)
		stop("fixed must be a two-sided formula")
	if(missing(random)) random <- ~ 1
	rr <- .lme.formula.rhs(random, "random")
	# random = ~ z | g gives the clusters too.
	have.cluster <- !missing(cluster)
	if(is.call(rr) && identical(rr[[1]], as.name("|"))) {
		if(have.cluster) stop("give the clusters by cluster or by random = ~ z | g, not both")
		cluster <- eval(call("~", rr[[3]]))
		rr <- rr[[2]]
		random <- eval(call("~", rr))
		have.cluster <- T
	}
	if(!have.cluster) stop("cluster must be given as a one-sided formula")
	cr <- .lme.formula.rhs(cluster, "cluster")
	if(missing(data)) stop("data must be given")
	if(!is.data.frame(data)) stop("data must be a data frame")
	if(!is.list(control)) stop("control must be a list")
	# One frame holds every variable, so subset and na.action treat the
	# fixed, random and cluster variables alike.
	sr <- NULL
	if(!missing(serial.covariate)) sr <- .lme.formula.rhs(serial.covariate, "serial.covariate")
	scor <- list(structure = serial.structure, value = double(0), times = sr, what = "serial.covariate")
	if(!missing(correlation)) {
		if(serial.structure != "identity" || !is.null(sr))
			stop("give the correlation by correlation or by serial.structure, not both")
		scor <- .cor.terms(correlation, cr)
	}
	if(missing(weights)) weights <- NULL
	# Built as calls, not as text: a cluster such as x > 9 stays one term.
	rhs <- call("+", call("+", fixed[[3]], rr), cr)
	for(e in c(list(scor$times), if(!is.null(weights)) .var.exprs(weights)))
		if(!is.null(e)) rhs <- call("+", rhs, e)
	all <- eval(call("~", fixed[[2]], rhs))
	mf <- .mixed.frame(all, data, if(!missing(subset)) substitute(subset), na.action)
	N <- nrow(mf)
	if(is.null(N) || N < 1) stop("there are no observations to fit")
	y <- as.double(mf[[1]])
	X <- model.matrix(terms(fixed), mf)
	Z <- if(identical(rr, 1)) matrix(1, N, 1, dimnames = list(NULL, "(Intercept)"))
		else model.matrix(terms(eval(parse(text = paste("~", deparse(rr)))[[1]])), mf)
	g <- mf[[deparse(cr)]]
	if(length(g) != N) stop("cluster must give one value per observation")
	g <- factor(g)
	ord <- order(as.integer(g))
	gs <- g[ord]
	codes <- as.integer(gs)
	M <- length(unique(codes))
	p <- ncol(X)
	q <- ncol(Z)
	reml <- est.method == "RML"
	if(N <= p) stop("there must be more observations than fixed effects")
	# Collinear columns leave the fixed effects without one estimate.
	qx <- qr(X)
	if(qx$rank < p) {
		extra <- dimnames(X)[[2]][sort(qx$pivot[-seq(length = qx$rank)])]
		stop(paste(if(length(extra) > 1) "fixed effects" else "the fixed effect", paste(extra, collapse = ", "),
			if(length(extra) > 1) "are" else "is", "collinear with the others: drop",
			if(length(extra) > 1) "them" else "it", "from the fixed formula"))
	}
	seq.g <- .C("make_cluster_seq", codes, N, M, sizes = integer(M), offsets = integer(M),
		maxsize = integer(1))
	dims <- as.integer(c(p, q, N, M, reml))
	# The serial structure's code and parameters; its times come from the
	# correlation's form (or serial.covariate), by default the rows' order
	# within the cluster.  Then the variance function's parameters.
	serial.structure <- scor$structure
	sdata <- .mixed.structures(scor, weights, mf, ord, codes, seq.g)
	sdata$xz <- as.double(cbind(Z, X)[ord, , drop = F])
	sdata$y <- y[ord]
	ns <- sdata$ns + sdata$nw
	red <- .lme.reduce(sdata$start, sdata, dims)
	# Start: random effects whose contribution to each row's variance is
	# about the residual variance, column by column (a scale-free guess).
	start <- c(.lme.theta(diag(1 / colMeans(Z^2), q, q), re.structure, re.paramtr), sdata$start)
	nre <- length(start) - ns
	ctl <- list(iter.max = control$max.iter, eval.max = control$max.eval,
		rel.tol = control$rel.tol, x.tol = control$x.tol)
	opt <- nlminb(start, .lme.objective, control = ctl, red = red, dims = dims, q = q,
		structure = re.structure, paramtr = re.paramtr, ns = ns, sdata = sdata)
	theta <- opt$parameters
	L <- .lme.factor(theta[seq(length = nre)], q, re.structure, re.paramtr)
	serial <- varpar <- NULL
	if(ns > 0) {
		red <- .lme.reduce(theta[nre + seq(length = ns)], sdata, dims)
		serial <- red$par
		varpar <- .var.natural(theta[nre + sdata$ns + seq(length = sdata$nw)], sdata)
	}
	est <- .C("lme_loglik", as.double(L), dims, red$r11, red$r10, red$c1, red$r00, red$c0,
		red$rss0, red$k, 1:1, beta = double(p), rbeta = double(p * p),
		resid = double(M * q + red$ext), sigma = double(1), value = red$logdet, red$ext)
	beta <- est$beta
	names(beta) <- dimnames(X)[[2]]
	sigma <- est$sigma
	A <- t(L) %*% L
	# The routine leaves (t(L) L)^-1 times minus each cluster's predicted
	# random effects.
	b <- -A %*% matrix(est$resid[seq(length = M * q)], q, M)
	lev <- levels(gs)
	ranef <- t(b)
	dimnames(ranef) <- list(lev, dimnames(Z)[[2]])
	re.cov <- sigma^2 * A
	dimnames(re.cov) <- list(dimnames(Z)[[2]], dimnames(Z)[[2]])
	Rb <- matrix(est$rbeta, p, p)
	Ri <- backsolve(Rb, diag(p))
	varFix <- sigma^2 * Ri %*% t(Ri)
	dimnames(varFix) <- list(names(beta), names(beta))
	df <- if(reml) N - p else N
	loglik <- -(est$value + df / 2 * (log(2 * pi / df) + 1))
	fit0 <- as.vector(X %*% beta)
	fit1 <- fit0 + rowSums(Z * ranef[as.integer(g), , drop = F])
	rn <- attr(mf, "row.names")
	names(fit0) <- names(fit1) <- rn
	apvar <- .lme.apvar(c(theta, log(sigma)), list(red = red, dims = dims, q = q, structure = re.structure,
		paramtr = re.paramtr, ns = ns, sdata = sdata, df = df))
	structure(list(coefficients = beta, sigma = sigma, loglik = loglik, re.cov = re.cov, apVar = apvar,
		ranef = ranef, varFix = varFix, fitted = cbind(population = fit0, cluster = fit1),
		residuals = y - fit1, parameters = theta, serial = serial,
		serial.structure = serial.structure, varpar = varpar, weights = weights, est.method = est.method,
		re.structure = re.structure, re.paramtr = re.paramtr, dims = list(N = N, p = p,
		q = q, M = M), fixed = fixed, random = random, cluster = cluster,
		cluster.levels = lev, call = call, iterations = opt$iterations,
		message = opt$message, n.par = p + length(theta) + 1),
		class = "lme")
}

# The reduction of the (pre-whitened) data at par, the parameters of the
# serial structure and then of the variance function: the rows are first
# divided by their standard-deviation multipliers, then the rows of each
# cluster whitened by the factor of its correlation matrix; the objective
# carries the log-determinants of both.  NULL when a correlation matrix
# cannot be factored or a multiplier is not positive (a rejected trial
# point).
.lme.reduce <- function(par, sdata, dims)
{
	xz <- sdata$xz
	y <- sdata$y
	logdet <- double(1)
	if(!is.null(sdata$weights)) {
		w <- .var.weights(sdata$weights, par[sdata$ns + seq(length = sdata$nw)])
		if(is.null(w)) return(NULL)
		xz <- xz * w
		y <- y * w
		logdet <- -sum(log(w))
	}
	spar <- NULL
	if(sdata$code > 0) {
		w <- try(.C("lme_serial", xz = xz, y = y, sdata$times, dims[1:4], sdata$sizes,
			sdata$offsets, sdata$nmax, par = as.double(c(par[seq(length = sdata$ns)], 0)[1:2]), sdata$code,
			logdet = logdet), silent = T)
		if(inherits(w, "Error")) return(NULL)
		xz <- w$xz
		y <- w$y
		logdet <- w$logdet
		spar <- w$par[seq(length = sdata$ns)]
	}
	p <- dims[1]
	q <- dims[2]
	M <- dims[4]
	red <- .C("lme_dcomp", xz, y, sdata$sizes, sdata$offsets, 0, dims[1:4],
		r11 = double(M * q * q), r10 = double(M * q * p), c1 = double(M * q),
		r00 = double(p * p), c0 = double(p), rss0 = double(1), k = integer(M), ext = integer(1))
	red$logdet <- logdet
	red$par <- spar
	red
}

fixef <- function(object, ...) UseMethod("fixef")
fixef.lme <- function(object, ...) object$coefficients
ranef <- function(object, ...) UseMethod("ranef")
ranef.lme <- function(object, ...) object$ranef
coef.lme <- function(object, ...) object$coefficients

fitted.lme <- function(object, level = 1, ...)
{
	if(!is.element(level, c(0, 1))) stop("level must be 0 or 1")
	object$fitted[, level + 1]
}

residuals.lme <- function(object, level = 1, ...)
{
	if(!is.element(level, c(0, 1))) stop("level must be 0 or 1")
	if(level == 1) return(object$residuals)
	object$residuals + object$fitted[, 2] - object$fitted[, 1]
}

logLik <- function(object, ...) UseMethod("logLik")
logLik.lme <- function(object, ...) object$loglik

# Predictions at level 0 (fixed effects) or 1 (with the cluster's
# predicted random effects; a cluster not in the fit gets none, NA).
predict.lme <- function(object, newdata, level = 1, ...)
{
	if(!is.element(level, c(0, 1))) stop("level must be 0 or 1")
	if(missing(newdata)) return(fitted.lme(object, level))
	if(!is.data.frame(newdata)) stop("newdata must be a data frame")
	if(nrow(newdata) == 0) return(numeric(0))
	rf <- eval(call("~", object$fixed[[3]]))
	X <- model.matrix(terms(rf), model.frame(rf, data = newdata))
	value <- as.vector(X %*% object$coefficients)
	if(level == 0) return(value)
	rr <- object$random[[length(object$random)]]
	n <- length(value)
	Z <- if(identical(rr, 1)) matrix(1, n, 1)
		else {
			rf <- eval(parse(text = paste("~", deparse(rr)))[[1]])
			model.matrix(terms(rf), model.frame(rf, data = newdata))
		}
	g <- as.character(model.frame(object$cluster, data = newdata)[[1]])
	i <- match(g, object$cluster.levels)
	value + rowSums(Z * object$ranef[i, , drop = F])
}

print.lme <- function(x, ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\nFixed effects:\n")
	print(x$coefficients)
	cat("\nRandom effects (", x$re.structure, "):\n", sep = "")
	.lme.print.recov(x$re.cov, x$sigma)
	.lme.print.structures(x)
	cat("\nNumber of observations:", x$dims$N, " clusters:", x$dims$M, "\n")
	cat(if(x$est.method == "RML") "Restricted log-likelihood:" else "Log-likelihood:",
		format(x$loglik), "\n")
	invisible(x)
}

.lme.print.recov <- function(re.cov, sigma, digits = max(3, options("digits")[[1]] - 3))
{
	sd <- sqrt(diag(re.cov))
	tab <- cbind(c(sd, Residual = sigma))
	dimnames(tab) <- list(c(dimnames(re.cov)[[1]], "Residual"), "StdDev")
	out <- format(signif(tab, digits))
	dim(out) <- dim(tab)
	dimnames(out) <- dimnames(tab)
	q <- length(sd)
	if(q > 1) {
		cr <- re.cov / outer(sd, sd)
		cc <- array("", c(q + 1, q - 1))
		for(j in 1:(q - 1)) for(i in (j + 1):q) cc[i, j] <- format(round(cr[i, j], digits))
		dimnames(cc) <- list(NULL, c("Corr", rep("", q - 2)))
		out <- cbind(out, cc)
	}
	print(out, quote = F)
}

# The estimated parameters of the serial structure and variance function.
.lme.print.structures <- function(x, digits = max(3, options("digits")[[1]] - 3))
{
	if(length(x$serial)) {
		cat("\nCorrelation structure (", x$serial.structure, "):\n", sep = "")
		print(signif(x$serial, digits))
	}
	if(length(x$varpar)) {
		cat("\nVariance function (", class(x$weights)[1], "):\n", sep = "")
		print(signif(x$varpar, digits))
	}
	invisible(x)
}

summary.lme <- function(object, ...)
{
	se <- sqrt(diag(object$varFix))
	tval <- object$coefficients / se
	df <- object$dims$N - object$dims$p
	tab <- cbind(Value = object$coefficients, "Std.Error" = se, "t-value" = tval,
		"p-value" = .lm.p.t(tval, df))
	n <- object$dims$N
	k <- object$n.par
	object$tTable <- tab
	object$AIC <- -2 * object$loglik + 2 * k
	object$BIC <- -2 * object$loglik + log(if(object$est.method == "RML") n - object$dims$p
		else n) * k
	class(object) <- "summary.lme"
	object
}

print.summary.lme <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	cat(if(is.null(x$title)) "Linear mixed-effects model" else x$title, "fit by",
		if(x$est.method == "RML") "restricted maximum likelihood" else "maximum likelihood", "\n")
	ic <- c(AIC = x$AIC, BIC = x$BIC, logLik = x$loglik)
	print(signif(ic, digits + 2))
	cat("\nRandom effects:\n")
	.lme.print.recov(x$re.cov, x$sigma, digits)
	.lme.print.structures(x, digits)
	cat("\nFixed effects:\n")
	print(format.coef.table(x$tTable, digits), quote = F)
	cat("\nNumber of observations:", x$dims$N, " clusters:", x$dims$M, "\n")
	invisible(x)
}

# The likelihood-ratio test of nested fits, smaller model first or not.
anova.lme <- function(object, ...)
{
	fits <- list(object, ...)
	if(length(fits) != 2) stop("anova of lme fits compares two fits")
	kind <- class(object)[1]
	if(!all(sapply(fits, function(f, kind) inherits(f, kind), kind)))
		stop(paste("every fit must be an", kind, "fit"))
	m <- sapply(fits, function(f) f$est.method)
	if(m[1] != m[2]) stop("the fits use different estimation methods")
	if(fits[[1]]$dims$N != fits[[2]]$dims$N) stop("the fits use different observations")
	k <- sapply(fits, function(f) f$n.par)
	ll <- sapply(fits, function(f) f$loglik)
	n <- fits[[1]]$dims$N
	if(m[1] == "RML") n <- n - fits[[1]]$dims$p
	aic <- -2 * ll + 2 * k
	bic <- -2 * ll + log(n) * k
	o <- order(k)
	lr <- c(NA, 2 * abs(ll[o[2]] - ll[o[1]]))
	dfd <- c(NA, k[o[2]] - k[o[1]])
	pv <- c(NA, .pchisq.upper(lr[2], dfd[2]))
	value <- data.frame(df = k[o], AIC = aic[o], BIC = bic[o], logLik = ll[o],
		L.Ratio = lr, df.diff = dfd, "p-value" = pv)
	row.names(value) <- c("fit1", "fit2")[o]
	oldClass(value) <- c("anova.lme", "data.frame")
	value
}

print.anova.lme <- function(x, digits = max(3, options("digits")[[1]] - 3), ...)
{
	m <- as.matrix(as.data.frame(unclass(x)))
	out <- format.coef.table(m, digits)
	dimnames(out) <- list(row.names(x), names(x))
	print(out, quote = F)
	invisible(x)
}

# The variance parameters on the scale where their intervals are formed:
# the log standard deviation of each random effect, the Fisher z of each
# correlation (unstructured only), the serial structure's parameters and
# the log residual standard deviation, at x = (theta, log sigma).
.lme.natural <- function(x, d)
{
	nre <- length(x) - 1 - d$ns
	L <- .lme.factor(x[seq(length = nre)], d$q, d$structure, d$paramtr)
	if(is.null(L)) return(NULL)
	A <- t(L) %*% L
	sd <- sqrt(diag(A, d$q))
	out <- log(sd) + x[length(x)]
	if(d$structure == "unstructured" && d$q > 1) {
		C <- A / outer(sd, sd)
		r <- C[row(C) < col(C)]
		out <- c(out, 0.5 * log((1 + r) / (1 - r)))
	}
	if(d$ns > 0) {
		red <- .lme.reduce(x[nre + seq(length = d$ns)], d$sdata, d$dims)
		if(is.null(red)) return(NULL)
		out <- c(out, red$par, x[nre + d$sdata$ns + seq(length = d$sdata$nw)])
	}
	c(out, x[length(x)])
}

# Minus the (restricted) log-likelihood at x = (theta, log sigma), not
# profiled: the profiled value with sigma^2 moved off RSS / df.
.lme.full <- function(x, d)
{
	nre <- length(x) - 1 - d$ns
	L <- .lme.factor(x[seq(length = nre)], d$q, d$structure, d$paramtr)
	if(is.null(L)) return(NA)
	red <- d$red
	if(d$ns > 0) {
		red <- .lme.reduce(x[nre + seq(length = d$ns)], d$sdata, d$dims)
		if(is.null(red)) return(NA)
	}
	p <- d$dims[1]
	M <- d$dims[4]
	est <- .C("lme_loglik", as.double(L), d$dims, red$r11, red$r10, red$c1, red$r00, red$c0,
		red$rss0, red$k, 1:1, double(p), double(p * p), double(M * d$q + red$ext), sigma = double(1),
		value = red$logdet, red$ext)
	rss <- d$df * est$sigma^2
	ls <- x[length(x)]
	est$value - d$df / 2 * log(rss) + d$df / 2 * log(2 * pi) + d$df * ls + rss / (2 * exp(2 * ls))
}

# The approximate covariance of the variance parameters on their interval
# scale: J H^-1 J' with H the central-difference Hessian of .lme.full and
# J the Jacobian of .lme.natural, both at x; NULL when either cannot be
# formed (a boundary estimate, a singular Hessian).
.lme.apvar <- function(x, d)
{
	k <- length(x)
	h <- 1e-4 * pmax(abs(x), 1)
	f0 <- .lme.full(x, d)
	H <- matrix(0, k, k)
	nat <- .lme.natural(x, d)
	if(is.null(nat)) return(NULL)
	J <- matrix(0, length(nat), k)
	for(i in 1:k) {
		ei <- double(k)
		ei[i] <- h[i]
		up <- .lme.natural(x + ei, d)
		dn <- .lme.natural(x - ei, d)
		if(is.null(up) || is.null(dn)) return(NULL)
		J[, i] <- (up - dn) / (2 * h[i])
		H[i, i] <- (.lme.full(x + ei, d) - 2 * f0 + .lme.full(x - ei, d)) / h[i]^2
		for(j in seq(length = i - 1)) {
			ej <- double(k)
			ej[j] <- h[j]
			H[i, j] <- H[j, i] <- (.lme.full(x + ei + ej, d) - .lme.full(x + ei - ej, d) -
				.lme.full(x - ei + ej, d) + .lme.full(x - ei - ej, d)) / (4 * h[i] * h[j])
		}
	}
	if(any(is.na(H))) return(NULL)
	Hi <- try(solve(H), silent = T)
	if(inherits(Hi, "Error")) return(NULL)
	V <- J %*% Hi %*% t(J)
	list(estimate = nat, cov = V)
}

intervals <- function(object, ...) UseMethod("intervals")

# Confidence intervals: the fixed effects from their t distribution on
# N - p degrees of freedom; the variance parameters from the normal
# approximation on the scale of .lme.natural (log standard deviations,
# Fisher z of correlations, log sigma), mapped back.  which = "fixed"
# gives the matrix of the fixed effects alone.
intervals.lme <- function(object, level = 0.95, which = c("fixed", "var-cov", "all"), ...)
{
	if(!is.numeric(level) || length(level) != 1 || is.na(level) || level <= 0 || level >= 1)
		stop("level must be one number between 0 and 1")
	which <- match.arg(which)
	est <- object$coefficients
	se <- sqrt(diag(object$varFix))
	h <- qt(1 - (1 - level) / 2, object$dims$N - object$dims$p) * se
	value <- cbind(lower = est - h, "est." = est, upper = est + h)
	dimnames(value)[[1]] <- names(est)
	if(which == "fixed") return(value)
	ap <- object$apVar
	if(is.null(ap)) stop("the variance parameters have no approximate covariance (an estimate on a boundary?)")
	z <- qnorm(1 - (1 - level) / 2)
	w <- z * sqrt(pmax(diag(ap$cov), 0))
	lo <- ap$estimate - w
	hi <- ap$estimate + w
	q <- object$dims$q
	nm <- dimnames(object$re.cov)[[1]]
	k <- length(lo)
	nsd <- q
	ncor <- if(object$re.structure == "unstructured" && q > 1) q * (q - 1) / 2 else 0
	ns <- length(object$serial)
	band <- function(lo, est, hi) cbind(lower = lo, "est." = est, upper = hi)
	re <- band(exp(lo[1:nsd]), exp(ap$estimate[1:nsd]), exp(hi[1:nsd]))
	rn <- paste("sd(", nm, ")", sep = "")
	if(ncor > 0) {
		i <- nsd + 1:ncor
		re <- rbind(re, band(tanh(lo[i]), tanh(ap$estimate[i]), tanh(hi[i])))
		pr <- outer(nm, nm, function(a, b) paste("cor(", a, ",", b, ")", sep = ""))
		rn <- c(rn, pr[row(pr) < col(pr)])
	}
	dimnames(re) <- list(rn, c("lower", "est.", "upper"))
	out <- list(reStruct = re)
	if(ns > 0) {
		i <- nsd + ncor + 1:ns
		out$serial <- band(lo[i], ap$estimate[i], hi[i])
		dimnames(out$serial)[[1]] <- paste(object$serial.structure, 1:ns, sep = "")
	}
	nw <- length(object$varpar)
	if(nw > 0) {
		i <- nsd + ncor + ns + 1:nw
		f <- if(object$weights$kind == "ident") exp else function(x) x
		out$varStruct <- band(f(lo[i]), f(ap$estimate[i]), f(hi[i]))
		dimnames(out$varStruct)[[1]] <- names(object$varpar)
	}
	out$sigma <- c(lower = exp(lo[k]), "est." = exp(ap$estimate[k]), upper = exp(hi[k]))
	if(which == "all") out <- c(list(fixed = value), out)
	class(out) <- "intervals.lme"
	out
}

print.intervals.lme <- function(x, ...)
{
	titles <- c(fixed = "Fixed effects", reStruct = "Random effects", serial = "Serial correlation",
		varStruct = "Variance function",
		sigma = "Within-cluster standard error")
	for(nm in names(x)) {
		cat(titles[nm], ":\n", sep = "")
		print(x[[nm]], ...)
		cat("\n")
	}
	invisible(x)
}
