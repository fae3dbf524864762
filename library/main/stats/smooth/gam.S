# Generalized additive models: gam fits a parametric part plus smoothing-
# spline terms s() and loess terms lo() by backfitting, inside local scoring
# for any glm family, with its control list, print, summary, anova and
# predict methods.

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

# A loess term of a gam formula: its variables as the columns of a matrix
# (with their squares and products for degree 2, the further parametric
# columns the term's smooth leaves to the linear part), carrying the span,
# the degree and the number of loess variables.
.gam.lo <- function(..., span = 0.5, degree = 1)
{
	vars <- list(...)
	if(length(vars) < 1 || length(vars) > 8) stop("lo() needs one to eight variables")
	if(!is.numeric(span) || length(span) != 1 || is.na(span) || span <= 0)
		stop("span of a lo() term must be one positive number")
	if(!is.numeric(degree) || length(degree) != 1 || is.na(match(degree, c(1, 2))))
		stop("degree of a lo() term must be 1 or 2")
	for(v in vars) if(!is.numeric(v)) stop("lo() needs numeric variables")
	x <- matrix(as.double(unlist(vars)), ncol = length(vars))
	d <- ncol(x)
	if(degree == 2)
		for(i in 1:d) for(j in i:d) x <- cbind(x, x[, i] * x[, j])
	attr(x, "span") <- as.double(span)
	attr(x, "degree") <- as.integer(degree)
	attr(x, "nlo") <- as.integer(d)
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
	data$lo <- .gam.lo
	data
}

# The names an expression uses as variables (not those it calls).
.gam.names <- function(e)
{
	if(is.name(e)) as.character(e)
	else if(is.call(e)) unlist(lapply(as.list(e)[-1], .gam.names))
	else NULL
}

# The smooth terms of a frame, in the formula's order: for each, its kind
# ("s" or "lo"), its label, its columns of X, the distinct values (the rows
# of distinct loess points) and the match of every row to them.
.gam.smooths <- function(Terms, m, X)
{
	sp <- attr(Terms, "specials")
	sv <- sort(c(sp$s, sp$lo))
	labels <- names(m)[sv]
	out <- vector("list", length(sv))
	for(j in seq(along = sv)) {
		x <- m[[sv[j]]]
		if(!is.na(match(sv[j], sp$s))) {
			ux <- sort(unique(as.double(x)))
			if(length(ux) < 4)
				stop(paste("the term ", labels[j], " has ", length(ux),
					" distinct values: a smooth needs at least 4", sep = ""))
			out[[j]] <- list(kind = "s", label = labels[j], column = match(labels[j], dimnames(X)[[2]]),
				x = ux, match = match(as.double(x), ux), df = attr(x, "df"), spar = attr(x, "spar"))
		}
		else {
			d <- attr(x, "nlo")
			xl <- matrix(as.double(x), nrow = nrow(m))[, 1:d, drop = F]
			key <- if(d == 1) xl[, 1] else apply(xl, 1, function(r) paste(format(r, digits = 17), collapse = " "))
			ukey <- unique(key)
			if(length(ukey) < 4)
				stop(paste("the term ", labels[j], " has ", length(ukey),
					" distinct points: a smooth needs at least 4", sep = ""))
			.loess.span.check(attr(x, "span"), length(ukey), attr(x, "degree"), d,
				paste("the term ", labels[j], " has a span of ", attr(x, "span"), ", which", sep = ""))
			first <- match(ukey, key)
			cols <- attr(X, "assign")[[labels[j]]]
			out[[j]] <- list(kind = "lo", label = labels[j], column = cols, x = xl[first, , drop = F],
				match = match(key, ukey), span = attr(x, "span"), degree = attr(x, "degree"), d = d,
				df = 0, spar = 0)
		}
	}
	names(out) <- labels
	out
}

# One backfit of the working response z with weights ww, the smooths of the
# previous fit as starting values: the compiled backfit of the terms' kind,
# or the sweeps in S over both kinds.  The value has the components of the
# smoothing-spline backfit; df is each term's trace less 1 as for s() terms
# (a loess term's nonlinear degrees of freedom plus 1).
.gam.backfit <- function(X, z, ww, sm, spar, df, smooths, control)
{
	kinds <- as.character(unlist(lapply(sm, function(t) t$kind)))
	if(all(kinds == "s")) .gam.bakfit(X, z, ww, sm, spar, df, smooths, control)
	else if(all(kinds == "lo")) .gam.baklo(X, z, ww, sm, smooths, control)
	else .gam.sweeps(X, z, ww, sm, spar, df, smooths, control)
}

.gam.bakfit <- function(X, z, ww, sm, spar, df, smooths, control, callback = F)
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
	.Fortran("bakfit", callback, as.double(X), ctl = as.integer(c(n, p, q, 1, 0, control$bf.maxit, 0)),
		as.double(z), as.double(ww), which, spar = as.double(c(spar, 0)[1:qq]),
		df = as.double(c(df, 0)[1:qq]), match, nef, pfit = double(n),
		smooths = as.double(c(smooths, double(n))[1:(n * qq)]), eta = double(n), beta = double(p),
		var = double(n * qq), as.double(control$bf.epsilon), qr = double(n * p), qraux = double(p),
		pivot = integer(p), double(qq + 29 * n + 2 * p + 49))
}

# The sizes of a loess term's work spaces: its room for k-d tree vertices
# (the cells of floor(ndist span / 5) points and their corners) and the
# lengths of its integer and double spaces with the vertex influence kept.
.gam.lo.sizes <- function(t)
{
	nd <- nrow(t$x)
	d <- t$d
	nf <- min(nd, floor(nd * t$span * 1.0000001))
	fc <- max(1, floor(nd * t$span/5))
	nvmax <- max(200, 2^d + ceiling(2^(d - 1) * (2 * nd/fc + 2)))
	k <- if(t$degree == 1) d + 1 else ((d + 2) * (d + 1))/2
	c(nvmax = nvmax, liv = 50 + (2^d + 4) * nvmax + 2 * nd + nf * nvmax,
		lv = 50 + 3 * (d + 1) * nvmax + nd + (k + 2) * nf + (d + 1) * nf * nvmax)
}

.gam.baklo <- function(X, z, ww, sm, smooths, control, callback = F)
{
	n <- nrow(X)
	p <- ncol(X)
	q <- length(sm)
	sizes <- sapply(sm, .gam.lo.sizes)
	table <- as.integer(c(sapply(sm, function(t) t$column[1]), sapply(sm, function(t) t$d),
		sapply(sm, function(t) length(t$column)), sapply(sm, function(t) t$degree),
		sapply(sm, function(t) nrow(t$x)), sizes["liv", ], sizes["lv", ], sizes["nvmax", ]))
	r <- .Fortran("baklo", callback, as.double(X), as.double(z), as.double(ww),
		ctl = as.integer(c(n, p, q, 0, control$bf.maxit, 0, sum(sizes["liv", ]), sum(sizes["lv", ]))),
		table, as.double(c(sapply(sm, function(t) t$span), control$bf.epsilon)),
		as.integer(unlist(lapply(sm, function(t) t$match))), pfit = double(n),
		smooths = as.double(smooths), eta = double(n), beta = double(p), var = double(n * q),
		df = double(q), qr = double(n * p), qraux = double(p), pivot = integer(p),
		integer(sum(sizes["liv", ])), double(sum(sizes["lv", ])), double(4 * n + 2 * p))
	list(ctl = c(n, p, q, 1, r$ctl[4], control$bf.maxit, r$ctl[6]), spar = double(q), df = r$df + 1,
		pfit = r$pfit, smooths = r$smooths, eta = r$eta, beta = r$beta, var = r$var)
}

# Backfitting over smoothing-spline and loess terms together: the sweeps of
# the compiled backfits, each term smoothed on its own (a loess term is set
# up again at every sweep).
.gam.sweeps <- function(X, z, ww, sm, spar, df, smooths, control)
{
	n <- nrow(X)
	p <- ncol(X)
	q <- length(sm)
	f <- matrix(as.double(smooths), n, q)
	V <- matrix(0, n, q)
	xw <- unclass(X) * sqrt(ww)
	qx <- qr(xw, tol = 1e-7)
	sw <- sum(ww)
	change <- 1
	iter <- 0
	while(change > control$bf.epsilon && iter < control$bf.maxit) {
		iter <- iter + 1
		eta <- rowSums(f)
		b <- qr.coef(qx, (z - eta) * sqrt(ww))
		pfit <- qr.fitted(qx, (z - eta) * sqrt(ww))/ifelse(ww > 0, sqrt(ww), 1)
		delta <- 0
		for(j in 1:q) {
			t <- sm[[j]]
			partial <- z - pfit - eta + f[, j]
			if(t$kind == "s") {
				r <- .Fortran("splsm", as.double(unclass(X)[, t$column]), as.double(partial), as.double(ww),
					n, as.integer(t$match), length(t$x), spar = as.double(spar[j]), df = as.double(df[j]),
					smooth = double(n), mean = double(1), var = double(n),
					double(25 * length(t$x) + 49), info = integer(1))
				if(r$info != 0) {
					warning(paste("the smoothing spline of term", t$label, "could not be fitted: it keeps its previous smooth"))
					r$smooth <- f[, j]
				}
				else {
					spar[j] <- r$spar
					df[j] <- r$df
					V[, j] <- .Fortran("unpack", n, length(t$x), as.integer(t$match), c(r$var[seq(along = t$x)], 0),
						out = double(n))$out
				}
				pfit <- pfit + r$mean
			}
			else {
				sizes <- .gam.lo.sizes(t)
				nd <- nrow(t$x)
				nvar <- length(t$column)
				r <- .Fortran("lo0", as.double(unclass(X)[, t$column]), as.double(partial), as.double(ww), n,
					as.integer(t$d), as.integer(nvar), as.integer(sizes["nvmax"]), as.double(t$span),
					as.integer(t$degree), as.integer(t$match), as.integer(nd), df = double(1),
					smooth = double(n), var = double(n), coef = double(nvar + 1),
					integer(sizes["liv"]), as.integer(sizes["liv"]), as.integer(sizes["lv"]),
					double(sizes["lv"]), double(nd * (t$d + nvar + 8) + 4 * nvar + 8))
				df[j] <- r$df + 1
				V[, j] <- r$var
			}
			delta <- delta + sum(ww * (f[, j] - r$smooth)^2)/sw
			eta <- eta + r$smooth - f[, j]
			f[, j] <- r$smooth
		}
		ss <- sum(ww * eta^2)/sw
		change <- if(ss > 0) sqrt(delta/ss) else 0
	}
	beta <- double(p)
	b[is.na(b)] <- 0
	beta[] <- b
	pfit[ww <= 0] <- (unclass(X) %*% beta)[ww <= 0]
	list(ctl = c(n, p, q, 1, iter, control$bf.maxit, qx$rank), spar = spar, df = df, pfit = pfit,
		smooths = as.vector(f), eta = pfit + rowSums(f), beta = beta, var = as.vector(V))
}

# Local scoring in S around the backfit (models with both kinds of smooth
# term): the working response and weights from the current fit, the
# backfit, until the deviance settles.
.gam.scoring <- function(X, yv, w, sm, spar, target, given, family, control, mu, eta)
{
	n <- length(yv)
	q <- length(sm)
	df <- target
	smooths <- double(n * q)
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
	list(bf = bf, dev = dev, iter = iter, converged = converged, z = z, ww = ww)
}

# Local scoring in the compiled loops: after each fit they hand the
# additive predictor to .gam.next through c.list, which says whether to go
# on and with what working response and weights.
.gam.scoring.compiled <- function(X, yv, w, sm, spar, target, given, family, control, mu, eta)
{
	n <- length(yv)
	q <- length(sm)
	d <- family$deriv(mu)
	z <- eta + (yv - mu) * d
	ww <- w/(family$variance(mu) * d^2)
	c.list <- list(fit = double(n), one.more = T, wz = ww, z = z, iter = 0,
		dev.old = sum(family$deviance(yv, mu, w)), dev = NA, converged = F)
	.C("init_call", as.integer(sys.nframe()), list(quote(c.list <- .gam.next(c.list, yv, w, family, control))))
	bf <- if(q == 0) .gam.glmfit(X, z, ww, T)
		else if(sm[[1]]$kind == "s") .gam.bakfit(X, z, ww, sm, spar, ifelse(given, 0, target), double(n * q), control, T)
		else .gam.baklo(X, z, ww, sm, double(n * q), control, T)
	list(bf = bf, dev = c.list$dev, iter = c.list$iter, converged = c.list$converged, z = c.list$z, ww = c.list$wz)
}

# The S call of the compiled loops: the deviance of the fit in c.list$fit,
# the convergence test, and the next working response and weights.
.gam.next <- function(c.list, yv, w, family, control)
{
	eta <- c.list$fit
	mu <- family$inverse(eta)
	dev <- sum(family$deviance(yv, mu, w))
	iter <- c.list$iter + 1
	if(control$trace) cat("GAM    local scoring", iter, ": deviance =", format(dev), "\n")
	if(is.na(dev)) stop("the deviance became NA; the link does not suit the data")
	c.list$iter <- iter
	c.list$dev <- dev
	c.list$one.more <- F
	if((family$family[1] == "Gaussian" && family$family[2] == "Identity") ||
		abs(dev - c.list$dev.old) <= control$epsilon * (abs(dev) + control$epsilon)) {
		c.list$converged <- T
		return(c.list)
	}
	c.list$dev.old <- dev
	if(iter >= control$maxit) return(c.list)
	d <- family$deriv(mu)
	c.list$z <- eta + (yv - mu) * d
	c.list$wz <- w/(family$variance(mu) * d^2)
	c.list$one.more <- T
	c.list
}

# The parametric fit alone, by the compiled weighted least squares.
.gam.glmfit <- function(X, z, ww, callback = F)
{
	n <- nrow(X)
	p <- ncol(X)
	r <- .Fortran("glmfit", as.double(X), n, p, callback, z = as.double(z), w = as.double(ww), beta = double(p),
		fitted = double(n), effects = double(n), qr = double(n * p), qraux = double(p), rank = as.integer(0),
		pivot = integer(p), double(2 * n + 2 * p))
	list(ctl = c(n, p, 0, 1, 1, 1, r$rank), spar = double(1), df = double(1), pfit = r$fitted,
		smooths = double(n), eta = r$fitted, beta = r$beta, var = double(n))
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
	# A smoothing spline through k distinct values has at most k degrees
	# of freedom, and then it interpolates them.
	for(t in sm) if(t$kind == "s" && t$df >= length(t$x))
		stop(paste("the term ", t$label, " asks for ", format(t$df), " degrees of freedom but has ",
			length(t$x), " distinct values: give df below ", length(t$x), sep = ""))
	if(sum(w != 0) - ncol(X) - sum(target[target > 0] - 1) < 1)
		stop(paste("the smooth terms ask for ", format(sum(target[target > 0] - 1) + ncol(X)),
			" degrees of freedom from ", sum(w != 0), " observations: ask for fewer", sep = ""))
	df <- target
	given <- spar > 0 | as.character(unlist(lapply(sm, function(t) t$kind))) == "lo"
	smooths <- double(n * q)
	mu <- if(missing(start)) family$start(yv, w) else family$inverse(as.double(start))
	eta <- family$link(mu)
	kinds <- as.character(unlist(lapply(sm, function(t) t$kind)))
	scoring <- if(q > 0 && any(kinds != kinds[1])) .gam.scoring else .gam.scoring.compiled
	sc <- scoring(X, yv, w, sm, spar, target, given, family, control, mu, eta)
	bf <- sc$bf
	spar <- bf$spar[seq(length = q)]
	df <- bf$df[seq(length = q)]
	smooths <- bf$smooths[seq(length = n * q)]
	eta <- bf$eta
	mu <- family$inverse(eta)
	dev <- sc$dev
	iter <- sc$iter
	converged <- sc$converged
	z <- sc$z
	ww <- sc$ww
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
	oldClass(fit) <- c("gam", "glm", "lm")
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
		table <- data.frame(npdf, stat, .pchisq.upper(stat, npdf))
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

# The nonlinear part of loess term j at the rows of its columns cols (new
# data): the term's loess surface refitted to its partial residuals at the
# fit, on the same distinct points, weights and tree, less the same
# weighted projection on the term's columns; NA outside the tree's box.
.gam.lo.at <- function(object, j, cols)
{
	t <- object$smooth.terms[[j]]
	n <- length(object$y)
	partial <- object$z - object$linear.predictors + object$smooth[, j]
	ww <- object$weights
	nd <- nrow(t$x)
	d <- t$d
	sums <- function(v, t, n, nd) .Fortran("pack", n, nd, as.integer(t$match), as.double(v),
		sums = double(nd + 1))$sums[1:nd]
	wd <- sums(ww, t, n, nd)
	means <- sums(ww * partial, t, n, nd)/ifelse(wd > 0, wd, 1)
	wd[wd <= 0] <- 1e-10
	m <- max(200, nd)
	z <- .C("loess_raw", as.double(means), as.double(t$x), as.double(wd), as.double(wd), as.integer(d),
		as.integer(nd), as.double(t$span), as.integer(t$degree), as.integer(d), rep(as.integer(t$degree), d),
		as.integer(0), as.double(t$span/5), "interpolate/none", surface = double(nd), parameter = integer(7),
		a = integer(m), xi = double(m), box = double(2 * d), vert = double((d + 1) * m), double(nd),
		double(1), double(1), double(1), as.integer(0))
	# the term's columns at its distinct points, from its first row of each
	first <- match(seq(length = nd), t$match)
	D <- cbind(1, unclass(object$X)[first, t$column, drop = F])
	coef <- .lm.wfit(D, z$surface, wd)$coefficients
	coef[is.na(coef)] <- 0
	xo <- cols[, 1:d, drop = F]
	box <- matrix(z$box, nrow = 2, byrow = T)
	ok <- rep(T, nrow(xo))
	for(k in 1:d) ok <- ok & !is.na(xo[, k]) & xo[, k] >= box[1, k] & xo[, k] <= box[2, k]
	out <- rep(NA, nrow(xo))
	if(any(ok))
		out[ok] <- .C("loess_ifit", z$parameter, z$a, z$xi, z$box, z$vert, as.integer(sum(ok)),
			as.double(xo[ok, , drop = F]), fit = double(sum(ok)))$fit -
			as.vector(cbind(1, cols[ok, , drop = F]) %*% coef)
	out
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
			if(sm[[j]]$kind == "lo" && sm[[j]]$d > 1)
				stop(paste("standard errors of the term", sm[[j]]$label, "at new data need one variable"))
			x <- as.double(unclass(object$X)[, sm[[j]]$column[1]])
			o <- order(x)
			keep <- !duplicated(x[o])
			V[, j] <- approx(x[o][keep], object$var[o, j][keep], as.double(unclass(X)[, sm[[j]]$column[1]]),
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
		sm <- object$smooth.terms
		X <- .lm.newdata.matrix(object, .gam.data(newdata))$X
		S <- matrix(0, nrow(X), length(sm), dimnames = list(dimnames(X)[[1]], names(sm)))
		for(j in seq(along = sm))
			S[, j] <- if(sm[[j]]$kind == "s") .gam.smooth.at(object, j, as.double(unclass(X)[, sm[[j]]$column]))
				else .gam.lo.at(object, j, unclass(X)[, sm[[j]]$column, drop = F])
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
