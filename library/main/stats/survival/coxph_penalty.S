# Penalised terms of Cox models: ridge, pspline and frailty make the
# columns (or the groups) of a term and carry its penalty; coxph fits them
# over the compiled penalised fit, whose Newton-Raphson calls back here
# for the penalties' values and derivatives.  The penalty is subtracted
# from the partial log-likelihood; its derivatives are handed over with
# the signs the fit adds them with (score += first, information +=
# second).

# Subsetting keeps a term's penalty (model frames subset their columns).
"[.coxph.penalty" <- function(x, ..., drop = F)
{
	a <- attr(x, "coxph.penalty")
	x <- unclass(x)[..., drop = F]
	attr(x, "coxph.penalty") <- a
	oldClass(x) <- "coxph.penalty"
	x
}

.coxpen.term <- function(x, info)
{
	attr(x, "coxph.penalty") <- info
	oldClass(x) <- "coxph.penalty"
	x
}

.coxpen.theta <- function(theta, df, name)
{
	if(!is.null(theta) && (!is.numeric(theta) || length(theta) != 1 || is.na(theta) || theta <= 0))
		.caller.stop(paste(name, ": theta must be a positive number", sep = ""))
	if(!is.null(df) && (!is.numeric(df) || length(df) != 1 || is.na(df) || df <= 0))
		.caller.stop(paste(name, ": df must be a positive number", sep = ""))
}

ridge <- function(..., theta, df, scale = F)
{
	x <- cbind(...)
	if(mode(x) != "numeric") stop("ridge: the variables must be numeric")
	.coxpen.theta(if(missing(theta)) NULL else theta, if(missing(df)) NULL else df, "ridge")
	if(missing(theta) && missing(df)) stop("ridge: give theta or df")
	nm <- as.character(sys.call())[-1]
	nm <- nm[names(sys.call())[-1] == "" | is.null(names(sys.call()))][seq(length = ncol(x))]
	storage.mode(x) <- "double"
	sc <- rep(1, ncol(x))
	if(scale) {
		sc <- sqrt(apply(x, 2, var))
		sc[is.na(sc) | sc == 0] <- 1
		x <- x/rep(sc, rep(nrow(x), ncol(x)))
	}
	dimnames(x) <- list(NULL, nm)
	.coxpen.term(x, list(kind = "ridge", theta = if(missing(theta)) NULL else as.double(theta),
		df = if(missing(df)) NULL else df, pmat = diag(ncol(x)), scale = sc))
}

pspline <- function(x, df = 4, theta, nterm = 2.5 * df)
{
	if(!is.numeric(x)) stop("pspline: x must be numeric")
	.coxpen.theta(if(missing(theta)) NULL else theta, df, "pspline")
	if(!is.numeric(nterm) || length(nterm) != 1 || is.na(nterm) || nterm < 3) stop("pspline: nterm must be 3 or more")
	nterm <- round(nterm)
	r <- range(x, na.rm = T)
	dx <- (r[2] - r[1])/nterm
	if(!(dx > 0)) stop("pspline: x has no spread")
	knots <- r[1] + dx * (-3:(nterm + 3))
	b <- matrix(NA, length(x), nterm + 2)
	ok <- !is.na(x)
	if(any(ok)) b[ok, ] <- .basis.rows(as.double(x[ok]), knots, 4)[, -1, drop = F]
	# second differences of the coefficients, the first held at 0
	k <- nterm + 3
	D <- diff(diag(k), differences = 2)[, -1, drop = F]
	dimnames(b) <- list(NULL, paste("ps", seq(length = ncol(b)), sep = ""))
	.coxpen.term(b, list(kind = "pspline", theta = if(missing(theta)) NULL else as.double(theta),
		df = if(missing(theta)) df else NULL, pmat = t(D) %*% D))
}

# A frailty's variance theta is given, or chosen: to give the term df
# degrees of freedom ("df"), by the integrated likelihood of a Cox model's
# gamma frailty ("em"), or where the log-likelihood without the penalty
# less the model's degrees of freedom is largest ("aic", the default of
# the gaussian frailty).
frailty <- function(x, distribution = "gamma", theta, df, method)
{
	distribution <- match.arg(distribution, c("gamma", "gaussian"))
	.coxpen.theta(if(missing(theta)) NULL else theta, if(missing(df)) NULL else df, "frailty")
	given <- !missing(method)
	if(!given) method <- if(!missing(theta)) "fixed" else if(!missing(df)) "df"
		else if(distribution == "gamma") "em" else "aic"
	method <- match.arg(method, c("fixed", "df", "em", "aic"))
	if(method == "em" && distribution != "gamma") stop("frailty: method em is for the gamma frailty")
	if(method == "fixed" && missing(theta)) stop("frailty: method fixed needs theta")
	if(method == "df" && missing(df)) stop("frailty: method df needs df")
	g <- factor(x)
	.coxpen.term(as.double(unclass(g)), list(kind = "frailty", dist = distribution, method = method,
		method.given = given, theta = if(method == "fixed") as.double(theta) else NULL,
		df = if(method == "df") df else NULL, levels = levels(g)))
}

# The dense penalty at coef (the fit's p coefficients): every penalised
# term's columns, the full second derivative when a pspline is among them.
.coxpen.dense <- function(coef, pens, p, full)
{
	first <- double(p)
	second <- if(full) matrix(0, p, p) else double(p)
	pen <- 0
	for(q in pens) {
		b <- coef[q$cols]
		Pb <- as.vector(q$pmat %*% b)
		pen <- pen - q$theta/2 * sum(b * Pb)
		first[q$cols] <- -q$theta * Pb
		if(full) second[q$cols, q$cols] <- q$theta * q$pmat
		else second[q$cols] <- q$theta * diag(q$pmat)
	}
	list(coef = coef, first = first, second = as.double(second), penalty = pen, flag = F)
}

# The sparse penalty of the frailty groups.  In a Cox model every row has
# one group, so shifting all the group effects together leaves the
# partial likelihood alone; there (centre true) the effects are moved to where the penalty's own shift condition
# holds (mean 0, or mean exp(b) 1 for the gamma), as the optimum has them.
# Without it the common shift, which the diagonal information of the
# block sees only through the penalty, converges slowly.
.coxpen.sparse <- function(coef, frail)
{
	th <- frail$theta
	if(frail$centre) coef <- if(frail$dist == "gamma") coef - log(mean(exp(coef))) else coef - mean(coef)
	if(frail$dist == "gamma")
		list(coef = coef, first = -(exp(coef) - 1)/th, second = exp(coef)/th,
			penalty = -sum(exp(coef) - coef)/th, flag = F)
	else list(coef = coef, first = -coef/th, second = rep(1/th, length(coef)),
			penalty = -sum(coef^2)/(2 * th), flag = F)
}

# The variance blocks of a penalised fit from the rows of L^-1 (hinv, p
# rows of m + p) and the inverted pivots: V = L^-T D^-1 L^-1, its dense
# block and the diagonal of its sparse block, and each penalised term's
# degrees of freedom, the trace of V times the unpenalised information
# over its coefficients.
.coxpen.var <- function(hinv, fdiag, m, p, pens, frail, fr)
{
	Lr <- t(matrix(hinv, m + p, p))
	Dd <- fdiag[m + seq(length = p)]
	Ld <- Lr[, m + seq(length = p), drop = F]
	var <- t(Ld) %*% (Dd * Ld)
	vs <- if(m > 0) fdiag[1:m] + if(p) as.vector(t(Lr[, 1:m, drop = F]^2) %*% Dd) else 0
	df <- double(0)
	for(q in pens) {
		cc <- q$cols
		df <- c(df, length(cc) - sum(diag(var[cc, cc, drop = F] %*% (q$theta * q$pmat))))
	}
	if(m > 0) {
		sec <- if(frail$dist == "gamma") exp(fr[1:m])/frail$theta else rep(1/frail$theta, m)
		df <- c(df, m - sum(vs * sec))
	}
	list(var = var, vs = vs, df = df)
}

# The search over log theta in (lo, hi) for a theta left free: golden
# sections towards the largest value of a criterion (golden T), else
# bisection towards given degrees of freedom, whose caller moves lo or hi.
.coxpen.search <- function(lo, hi, golden)
list(lo = lo, hi = hi, gs = c(lo + 0.381966 * (hi - lo), lo + 0.618034 * (hi - lo)), gv = c(NA, NA),
	golden = golden, done = F)

# The log theta to try next.
.coxpen.next <- function(sr)
if(sr$golden) sr$gs[is.na(sr$gv)][1] else (sr$lo + sr$hi)/2

# The golden search after the value at the point tried: the interval
# narrowed to the side of the larger inner value, done once it is below tol.
.coxpen.golden <- function(sr, value, tol)
{
	sr$gv[match(T, is.na(sr$gv))] <- value
	if(any(is.na(sr$gv))) return(sr)
	if(sr$hi - sr$lo < tol) {
		sr$done <- T
		return(sr)
	}
	if(sr$gv[1] > sr$gv[2]) {
		sr$hi <- sr$gs[2]
		sr$gs <- c(sr$lo + 0.381966 * (sr$hi - sr$lo), sr$gs[1])
		sr$gv <- c(NA, sr$gv[1])
	}
	else {
		sr$lo <- sr$gs[1]
		sr$gs <- c(sr$gs[2], sr$lo + 0.618034 * (sr$hi - sr$lo))
		sr$gv <- c(sr$gv[2], NA)
	}
	sr
}

# The log-likelihood of a penalised fit without its penalties (fr the
# frailties, b the p dense coefficients), and that less the degrees of
# freedom of the model: the terms' df, and one for each coefficient no
# penalty holds.
.coxpen.aic <- function(loglik, fr, b, p, pens, frail, full, df)
{
	pen <- 0
	if(length(fr)) pen <- pen + .coxpen.sparse(fr, frail)$penalty
	if(length(pens)) pen <- pen + .coxpen.dense(b, pens, p, full)$penalty
	held <- 0
	for(q in pens) held <- held + length(q$cols)
	ll <- loglik - pen
	list(loglik = ll, aic = ll - (p - held + sum(df)))
}

# The penalised fit.  The callbacks read the thetas in .pens and .frail
# from this frame, so the outer search on a theta left free (a gamma
# frailty's by its integrated likelihood, a frailty's by loglik - df, any
# other by its degrees of freedom) runs here too, each inner fit one call of S_coxfit4_b from the
# coefficients of the last.
# family 5 takes the rows as they are, with order vectors and the
# cumulative stratum sizes (padded to n with n) in place of sorted copies.
.coxph.penfit <- function(yy, X, offset, casewt, sgroup, control, method, .pens, .frail, init, family = 4)
{
	n <- nrow(yy)
	.p <- ncol(X)
	# right-censored rows or (start, stop] rows, by stratum and ascending
	# (stop) time, events first at a tie
	counting <- ncol(yy) == 3
	status <- yy[, ncol(yy)]
	ord <- .surv.order(yy[, ncol(yy) - 1], status, sgroup)
	fam <- paste(if(counting) "S_agfit" else "S_coxfit", family, sep = "")
	sg <- sgroup[ord]
	ends <- as.integer(c(sg[-1] != sg[-n], T))
	if(family == 5) {
		# by decreasing (stop) time within strata, censored first at a tie
		o1 <- rev(ord)
		cum <- c(which(ends[n:1][-1] == 1), n)
		cum <- as.integer(c(cum, rep(n, n - length(cum))))
		orders <- o1 - 1
		if(counting) orders <- c(orders, order(-as.numeric(sgroup), -yy[, 1]) - 1)
		orders <- as.integer(orders)
	}
	m <- if(is.null(.frail)) 0 else length(.frail$levels)
	grp <- if(m > 0) as.integer(.frail$group[ord]) else integer(n)
	.full <- F
	for(q in .pens) if(q$kind == "pspline") .full <- T
	pkind <- (m > 0) + 2 * (length(.pens) > 0)
	ties <- as.integer(method == "efron")
	if(length(.pens)) .Call("S_init_coxcall2", sys.nframe(), .p, Quote(.coxpen.dense(coef2, .pens, .p, .full)))
	if(m > 0) .Call("S_init_coxcall1", sys.nframe(), m, Quote(.coxpen.sparse(coef1, .frail)))
	free <- 0
	for(k in seq(along = .pens)) if(is.null(.pens[[k]]$theta) && free == 0) free <- k
	# a frailty's theta: -1 by its integrated likelihood, -2 its degrees
	# of freedom, -3 the largest loglik - df
	if(free == 0 && m > 0 && is.null(.frail$theta)) free <- switch(.frail$method, em = -1, df = -2, -3)
	if(free > 0) .pens[[free]]$theta <- 1
	if(free < 0) .frail$theta <- 1
	if(family == 5) a <- .C(paste(fam, "_a", sep = ""), as.integer(n), as.integer(.p), as.double(yy),
		as.double(X), as.double(offset), as.double(casewt), cum, orders,
		means = double(.p), coef = as.double(init), u = double(.p), loglik = double(1), ties,
		as.integer(pkind), as.integer(.full), as.integer(m), if(m > 0) as.integer(.frail$group) else integer(n))
	else a <- .C(paste(fam, "_a", sep = ""), as.integer(n), as.integer(.p), as.double(yy[ord, ]),
		as.double(X[ord, , drop = F]), as.double(offset[ord]), as.double(casewt[ord]), ends,
		means = double(.p), coef = as.double(init), u = double(.p), loglik = double(1), ties,
		as.integer(pkind), as.integer(.full), as.integer(m), grp)
	nev <- double(m)
	if(m > 0) nev <- as.vector(tapply(c(status, rep(0, m)), c(.frail$group, 1:m), sum))
	b <- as.double(init)
	fr <- double(max(m, 1))
	sr <- .coxpen.search(-7, 5, free == -1 || free == -3)
	steps <- if(free == 0) 1 else 60
	# The log-likelihood without the penalty moves with the coefficients'
	# last error to first order: its search converges the inner fits further.
	eps <- if(free == -3) min(control$eps, 1e-12) else control$eps
	iter <- 0
	for(s in 1:steps) {
		lt <- if(free == 0) 0 else .coxpen.next(sr)
		th <- exp(lt)
		if(free > 0) .pens[[free]]$theta <- th
		if(free < 0) .frail$theta <- th
		z <- if(family == 5) .C(paste(fam, "_b", sep = ""), iter = as.integer(control$iter.max), as.integer(n),
			as.integer(.p), cum, coef = b, u = double(m + .p), hmat = double(max((m + .p) * .p, 1)),
			hinv = double(max((m + .p) * .p, 1)), loglik = as.double(0), flag = integer(1), as.double(eps),
			as.double(control$toler.chol), ties, as.integer(m), frail = fr, fdiag = double(m + .p))
		else .C(paste(fam, "_b", sep = ""), iter = as.integer(control$iter.max), as.integer(n), as.integer(.p), coef = b,
			u = double(m + .p), hmat = double(max((m + .p) * .p, 1)), hinv = double(max((m + .p) * .p, 1)),
			loglik = as.double(0), flag = integer(1), as.double(eps), as.double(control$toler.chol), ties,
			as.integer(m), frail = fr, fdiag = double(m + .p))
		iter <- iter + z$iter
		b <- z$coef
		fr <- z$frail
		vb <- .coxpen.var(z$hinv, z$fdiag, m, .p, .pens, .frail, fr)
		var <- vb$var
		vs <- vb$vs
		df <- vb$df
		ilik <- NULL
		if(m > 0 && .frail$dist == "gamma") {
			nu <- 1/.frail$theta
			ilik <- z$loglik + sum(nu * log(nu) - lgamma(nu) + lgamma(nu + nev) - (nu + nev) * log(nu + nev) + nu)
		}
		aic <- .coxpen.aic(z$loglik, fr[seq(length = m)], b, .p, .pens, .frail, .full, df)$aic
		if(free == -1 || free == -3) {
			sr <- .coxpen.golden(sr, if(free == -1) ilik else aic, 1e-4)
			if(sr$done) break
		}
		else if(free != 0) {
			want <- if(free > 0) .pens[[free]]$df else .frail$df
			got <- if(free > 0) df[free] else df[length(df)]
			# the degrees of freedom fall as a penalty's theta grows and
			# rise with a frailty's variance
			if((got > want) == (free > 0)) sr$lo <- lt else sr$hi <- lt
			if(sr$hi - sr$lo < 1e-6 || abs(got - want) < 1e-6) break
		}
	}
	resid <- double(n)
	if(family == 5) {
		cz <- .C(paste(fam, "_c", sep = ""), as.integer(n), as.integer(.p), cum, ties, expect = double(n))
		resid <- status - cz$expect
	}
	else {
		cz <- .C(paste(fam, "_c", sep = ""), as.integer(n), as.integer(.p), ties, expect = double(n))
		resid[ord] <- status[ord] - cz$expect
	}
	list(coef = b, frail = if(m > 0) fr[1:m], var = var, frail.var = vs, loglik = c(a$loglik, z$loglik),
		iter = iter, flag = z$flag, means = a$means, df = df, ilik = ilik, aic = aic, pens = .pens, frail.term = .frail,
		residuals = resid, eta.frail = if(m > 0) fr[.frail$group] else 0)
}

print.coxph.penal <- function(x, digits = max(options()$digits - 4, 3), ...)
{
	.surv.show.call(x$call, "\n")
	b <- x$coefficients
	se <- sqrt(diag(x$var))
	tab <- cbind(coef = b, "se(coef)" = se, z = b/se, p = 2 * (1 - pnorm(abs(b/se))))
	if(length(b)) print(tab, digits = digits)
	labels <- c(sapply(x$pens, function(q) q$label), if(!is.null(x$frail.term)) x$frail.term$label)
	dft <- x$df
	names(dft) <- labels
	cat("\nDegrees of freedom for terms=", format(round(dft, 1)), "\n")
	print(round(dft, 2))
	for(q in x$pens) cat(q$label, ": theta=", format(signif(q$theta, digits)), "\n", sep = "")
	if(!is.null(x$frail.term)) {
		cat("Variance of random effect=", format(signif(x$frail.term$theta, digits)), "\n")
		if(!is.null(x$ilik)) cat("I-likelihood =", format(round(x$ilik, 1)), "\n")
		if(x$frail.term$method == "aic") cat("Chosen by the largest loglik - df=", format(round(x$aic, 2)), "\n")
	}
	cat("Penalised loglik=", format(round(x$loglik[2], 2)), "  n=", x$n, "\n")
	invisible(x)
}

# A penalised fit has no likelihood-ratio, Wald or score tests against the
# null model in the unpenalised sense: its summary is its own print.
summary.coxph.penal <- function(object, ...)
object
