# Fractionally differenced ARIMA(p, d, q) models: the fit by approximate
# maximum likelihood (d by a one-dimensional search, the ARMA part of the
# filtered series by least squares), the covariance of the estimates, and
# simulation.

# The workspace the fit and the covariance calls need, from the layout of
# its areas: n values, M filter terms, orders p and q.
.fracdiff.lenw <- function(n, M, p, q)
{
	s <- p + q
	r <- min(p, q)
	k <- n - max(p, q)
	jac <- s + 1 + 2 * n - r
	wa4 <- jac + max((n - p) * p, (n - q) * q, k * s) + (s + 1) + 5 * s
	N <- s + 1
	as.integer(max(s + 1 + 2 * n + 2 * M, wa4 + n - r, s + 1 + 3 * N + 2 * N^2))
}

.fracdiff.status <- c("the workspace is too short",
	"a gamma function error in the filter stopped the fit",
	"the least-squares fit of the ARMA part rejected its input",
	"a gamma function warning was raised during the fit",
	"a least-squares fit stopped at its evaluation limit or at a tolerance too small for progress",
	"the search for d used all its 100 likelihood evaluations")

.fracdiff.cov.status <- c("a gamma function warning in the differences for d",
	"the Hessian is numerically singular: singular values were dropped",
	"the singular value decomposition of the Hessian failed",
	"a gamma function error in the differences for d",
	"the likelihood is not concave at the estimate (d at a limit of its range?): d has no variance")

fracdiff <- function(x, nar = 0, nma = 0, ar = rep(NA, max(nar, 1)), ma = rep(NA, max(nma, 1)), dtol = NULL,
	drange = c(0, 0.5), h, M = 100)
{
	series <- as.double(as.vector(unclass(x)))
	if(any(is.na(series))) stop("missing values are not allowed in x")
	n <- length(series)
	p <- as.integer(nar)
	q <- as.integer(nma)
	if(length(p) != 1 || length(q) != 1 || is.na(p) || is.na(q) || p < 0 || q < 0)
		stop("nar and nma must be non-negative counts")
	if(n - max(p, q) < 2) stop(paste("the series has", n, "values, too few for the model"))
	if(length(drange) != 2 || any(is.na(drange)) || drange[1] >= drange[2])
		stop("drange must be two increasing limits")
	M <- as.integer(M)
	if(length(M) != 1 || is.na(M)) stop("M must be a count")
	if(M <= 0) M <- 100:100
	start <- function(v, k)
	{
		v <- as.double(v[seq(length = k)])
		v[is.na(v)] <- 0
		c(v, double(k - length(v)))
	}
	ar <- start(ar, p)
	ma <- start(ma, q)
	lenw <- .fracdiff.lenw(n, M, p, q)
	eps <- .Machine$double.eps
	fit <- .Fortran("fracdf", as.single(series), as.integer(n), nterm = M, p, q,
		tol = as.double(if(is.null(dtol)) 0 else dtol), as.double(drange), loglik = double(1), d = double(1),
		ar = if(p) ar else double(1), ma = if(q) ma else double(1), w = double(lenw), lenw, eps, .Machine$double.xmin, .Machine$double.xmax, 1:1,
		info = integer(1))
	if(fit$info == 1) stop("the workspace computed for the fit is too short")
	if(fit$info == 2 || fit$info == 3) {
		# The fit stopped: no estimates, and nothing to take a covariance of.
		warning(paste("the fit failed:", .fracdiff.status[fit$info]))
		result <- list(log.likelihood = NA, n = n, msg = c(fit = .fracdiff.status[fit$info], var = "not computed"),
			d = NA, ar = if(p) rep(NA, p), ma = if(q) rep(NA, q), covariance.dpq = NULL, stderror.dpq = NULL,
			correlation.dpq = NULL, h = NA, d.tol = fit$tol, M = fit$nterm, sigma = NA)
		class(result) <- "fracdiff"
		return(result)
	}
	w <- fit$w
	s <- p + q
	k <- n - max(p, q)
	y <- w[s + seq(length = n)]
	resid.at <- s + 1 + n
	if(s > 0) {
		# The residuals and Jacobian at the fitted coefficients go back into
		# the workspace for the Hessian.
		beta <- w[seq(length = s)]
		r <- .Fortran("ajqp", beta, resid = double(k), jac = double(k * s), as.integer(k), 1:1, y)
		r <- .Fortran("ajqp", beta, resid = r$resid, jac = double(k * s), as.integer(k), 2:2, y)
		w[resid.at - 1 + seq(length = k)] <- r$resid
		jac.at <- s + 1 + 2 * n - min(p, q)
		w[jac.at - 1 + seq(length = k * s)] <- r$jac
		sigma <- sqrt(sum(r$resid^2)/(k - 1))
	}
	else sigma <- sqrt(sum(y^2)/n)
	N <- s + 1
	.Fortran("fdcom", as.integer(n), fit$nterm, p, q, fit$loglik, eps, .Machine$double.xmin,
		.Machine$double.xmax, 1:1)
	hess <- .Fortran("fdhpq", h = matrix(0, N, N), as.integer(N), w)$h
	cv <- .Fortran("fdcov", as.single(series), fit$d, delta = as.double(if(missing(h)) -1 else h),
		hd = double(N), cov = hess, as.integer(N), w, info = integer(1))
	names.dpq <- c("d", if(p) paste("ar", 1:p, sep = ""), if(q) paste("ma", 1:q, sep = ""))
	covariance <- matrix(cv$cov, N, N, dimnames = list(names.dpq, names.dpq))
	if(cv$info == 0 && any(diag(covariance) < 0)) {
		# Where the likelihood is not concave (d at a limit of its range,
		# where its slope is not zero) minus the inverse Hessian is no
		# covariance: d gets none, and the ARMA part that of its own block,
		# with d held at its estimate, when that block is concave.
		covariance[] <- NA
		if(s > 0) {
			h <- hess[-1, -1, drop = F]
			low <- row(h) > col(h)
			h[low] <- t(h)[low]
			v <- -solve(h)
			if(all(diag(v) > 0)) covariance[-1, -1] <- v
		}
		cv$info <- 5
	}
	se <- sqrt(pmax(diag(covariance), 0))
	names(se) <- names.dpq
	correlation <- covariance/outer(se, se)
	result <- list(log.likelihood = fit$loglik, n = n, msg = c(fit = if(fit$info) .fracdiff.status[fit$info] else "ok",
		var = if(cv$info) .fracdiff.cov.status[cv$info] else "ok"), d = fit$d, ar = if(p) fit$ar,
		ma = if(q) fit$ma, covariance.dpq = covariance, stderror.dpq = se, correlation.dpq = correlation,
		h = cv$delta, d.tol = fit$tol, M = fit$nterm, sigma = sigma)
	class(result) <- "fracdiff"
	result
}

print.fracdiff <- function(x, ...)
{
	cat("Fractionally differenced ARIMA(", length(x$ar), ", d, ", length(x$ma), ") of ", x$n, " values\n",
		sep = "")
	coef <- c(d = x$d, if(length(x$ar)) structure(x$ar, names = paste("ar", seq(along = x$ar), sep = "")),
		if(length(x$ma)) structure(x$ma, names = paste("ma", seq(along = x$ma), sep = "")))
	if(is.null(x$stderror.dpq)) print(coef) else print(rbind(estimate = coef, std.error = x$stderror.dpq))
	cat("sigma:", format(x$sigma), "  log-likelihood:", format(x$log.likelihood), "\n")
	for(m in x$msg[x$msg != "ok"]) warning(m)
	invisible(x)
}

fracdiff.sim <- function(n, ar = NULL, ma = NULL, d, rand.gen = rnorm, innov = rand.gen(n + q, ...), n.start = NA,
	..., mu = 0)
{
	p <- length(ar)
	q <- length(ma)
	if(length(n) != 1 || is.na(n) || n < 1) stop("n must be a positive count")
	burn <- if(is.na(n.start)) 0 else as.integer(n.start)
	if(burn < 0) stop("n.start must not be negative")
	if(burn > 0 && missing(innov)) innov <- rand.gen(n + burn + q, ...)
	total <- n + burn
	innov <- as.double(innov)
	if(length(innov) < total + q)
		stop(paste("innov must hold", total + q, "values, has", length(innov)))
	if(any(is.na(innov))) stop("innov has missing values")
	# .Fortran takes no empty vectors: an unused order gets one ignored value.
	z <- .Fortran("fdsim", as.integer(total), as.integer(p), as.integer(q), if(p) as.double(ar) else double(1),
		if(q) as.double(ma) else double(1),
		as.double(d), as.double(mu), y = innov[seq(length = total + q)], s = double(total + q))
	list(series = z$s[burn + seq(length = n)], ar = ar, ma = ma, d = d, mu = mu, n.start = burn)
}
