# Robust and multivariate statistics over the compiled routines of the
# robust folder: weighted covariance, Mahalanobis distances and the
# M-estimate of location.

# The weighted covariance matrix of the columns of x: the weights are
# scaled to sum to 1 and the divisor is 1 - sum(wt^2), which makes equal
# weights give var(x).  center is T (the weighted means), F (none) or the
# centre itself.
cov.wt <- function(x, wt = rep(1/nrow(x), nrow(x)), cor = F, center = T)
{
	x <- .as.columns(x)
	n <- dim(x)[1]
	p <- dim(x)[2]
	if(n < 1) stop("x has no observations")
	if(any(is.na(x))) stop("missing values in x are not allowed")
	wt <- as.double(wt)
	if(length(wt) != n) stop("length of wt must equal the number of rows in x")
	if(any(is.na(wt)) || any(wt < 0) || sum(wt) <= 0) stop("weights must be non-negative and not all zero")
	wt <- wt/sum(wt)
	if(is.logical(center)) {
		center <- if(center) colSums(wt * x) else NULL
	}
	else if(length(center) != p) stop("length of center must equal the number of columns in x")
	z <- x
	if(!is.null(center)) z <- x - rep(as.double(center), rep(n, p))
	z <- sqrt(wt) * z
	v <- .C("S_cov_inner_prod", z, n, p, result = double(p * p))$result / (1 - sum(wt^2))
	v <- matrix(v, p, p, dimnames = list(dimnames(x)[[2]], dimnames(x)[[2]]))
	value <- list(cov = v)
	if(!is.null(center)) {
		center <- as.double(center)
		names(center) <- dimnames(x)[[2]]
		value$center <- center
	}
	value$n.obs <- n
	if(!missing(wt)) value$wt <- wt
	if(cor) {
		s <- 1/sqrt(diag(v))
		value$cor <- v * outer(s, s)
	}
	value
}

# Squared Mahalanobis distances of the rows of x (a vector is one row)
# from center under cov, or under its inverse when inverted is T.  Rows
# with missing values get NA.
mahalanobis <- function(x, center, cov, inverted = F)
{
	cov <- as.matrix(cov)
	p <- dim(cov)[1]
	if(dim(cov)[2] != p) stop("cov must be a square matrix")
	if(length(dim(x)) != 2) {
		if(length(x) != p) stop("length of x must equal the dimension of cov")
		x <- matrix(as.double(x), 1, p)
	}
	else storage.mode(x) <- "double"
	if(dim(x)[2] != p) stop("number of columns of x must equal the dimension of cov")
	if(length(center) != p) stop("length of center must equal the dimension of cov")
	if(any(is.na(center)) || any(is.na(cov))) stop("missing values in center or cov are not allowed")
	ainv <- if(inverted) cov else solve(cov)
	storage.mode(ainv) <- "double"
	n <- dim(x)[1]
	skip <- .incomplete.rows(x)
	d <- rep(NA, n)
	if(n > 0) {
		d <- .Fortran("mahala", x, as.double(center), ainv, n, p, skip, double(p), d = as.double(d),
			NAOK = T, specialsok = T)$d
		d[skip] <- NA
	}
	if(length(dimnames(x)[[1]]) == n) names(d) <- dimnames(x)[[1]]
	d
}

# The M-estimate of location of x: the root t of sum(weights * psi((x - t)/scale)),
# sought from location by the compiled bracketing and zero finder.  psi.fun
# is "bisquare" (tuning constant 5) or "huber" (1.45).  The value carries the
# counts of evaluations and of zero-finder steps; a search stopped by maxit
# is warned about.
location.m <- function(x, location, scale, weights, na.rm = F, psi.fun = "bisquare", parameters,
	maxit = 50, tol = 1e-10)
{
	x <- as.double(x)
	if(missing(weights)) weights <- as.double(rep(1, length(x)))
	else {
		weights <- as.double(weights)
		if(length(weights) != length(x)) stop("length of weights must equal the length of x")
		if(any(is.na(weights)) || any(weights < 0)) stop("weights must be non-negative")
	}
	if(any(is.na(x))) {
		if(!na.rm) return(NA)
		keep <- !is.na(x)
		x <- x[keep]
		weights <- weights[keep]
	}
	if(length(x) == 0) stop("no observations in x")
	psi <- pmatch(psi.fun, c("huber", "bisquare"))
	if(is.na(psi)) stop("psi.fun must be \"huber\" or \"bisquare\"")
	if(missing(parameters)) parameters <- c(1.45, 5)[psi]
	if(length(parameters) != 1 || is.na(parameters) || parameters <= 0)
		stop("parameters must be one positive tuning constant")
	if(missing(location)) location <- median(x)
	if(missing(scale)) scale <- mad(x, location)
	if(length(scale) != 1 || is.na(scale) || scale <= 0 || scale == Inf)
		stop("scale must be positive and finite")
	eps <- .Machine$double.eps
	z <- .C("S_location_m", length(x), (x - location)/scale, weights, as.integer(psi), as.double(parameters),
		0.0, as.double(tol), as.integer(maxit), t = double(1), fval = double(1), dt = double(1),
		iter = integer(2), eps)
	if(z$fval > 0 && z$dt > max(tol, (abs(z$t) + 1) * eps))
		warning(paste("location.m: no convergence in", maxit, "iterations"))
	value <- location + scale * z$t
	attr(value, "convergence") <- c(evaluations = z$iter[1], iterations = z$iter[2])
	value
}

# ---- factor analysis ------------------------------------------------------------------

# Maximum-likelihood factor analysis of the correlations of x's columns, or
# of covmat (a covariance matrix, or a list with cov and n.obs as cov.wt
# gives).  The uniquenesses are fitted by S_factor_mle, each between 0.005
# and 1; the loadings come from the eigen decomposition at the solution and
# are then rotated.
factanal <- function(x, factors = 1, method = "mle", covmat, rotation = "varimax", n.obs = NA,
	start, maxit = 100, lower = 0.005)
{
	call <- sys.call()
	if(pmatch(method, "mle", 0) != 1) stop("method must be \"mle\"")
	if(!missing(covmat)) {
		if(is.list(covmat)) {
			if(is.null(covmat$cov)) stop("covmat is a list without a cov component")
			if(is.na(n.obs) && !is.null(covmat$n.obs)) n.obs <- covmat$n.obs
			cv <- covmat$cov
		}
		else cv <- covmat
		cv <- as.matrix(cv)
	}
	else {
		x <- .as.columns(x)
		if(any(is.na(x))) stop("missing values in x are not allowed")
		cv <- var(x)
		if(is.na(n.obs)) n.obs <- dim(x)[1]
	}
	storage.mode(cv) <- "double"
	p <- dim(cv)[1]
	if(length(dim(cv)) != 2 || dim(cv)[2] != p) stop("the covariance matrix must be square")
	if(any(!is.finite(cv))) stop("the covariance matrix has missing or infinite values")
	k <- as.integer(factors)
	if(length(k) != 1 || is.na(k) || k < 1) stop("factors must be one positive integer")
	dof <- ((p - k)^2 - (p + k))/2
	if(k >= p || dof < 0) stop(paste(k, "factors are too many for", p, "variables"))
	sds <- sqrt(diag(cv))
	if(any(sds <= 0)) stop("the covariance matrix has a variance that is not positive")
	cmat <- cv/outer(sds, sds)
	if(qr(cmat)$rank < p) stop("the covariance matrix is singular")
	cinv <- solve(cmat)
	if(missing(start)) start <- (1 - 0.5 * k/p)/diag(cinv)
	start <- as.matrix(start)
	if(dim(start)[1] != p) stop("start must have one row per variable")
	lo <- sqrt(lower)
	z <- .C("S_factor_mle", cinv[row(cinv) >= col(cinv)], p, k, s = double(p), values = double(p),
		vectors = double(p * p), integer(p), as.double(sqrt(pmax(start, 0))), fmin = double(1),
		as.double(rbind(rep(lo, p), rep(1, p))), dim(start)[2], iter = as.integer(c(maxit, 10, 5)),
		c(0, 0.001, 1e-12, 1e-14))
	s <- z$s
	theta <- z$values[1:k]
	omega <- matrix(z$vectors, p, p)[, 1:k, drop = F]
	L <- s * omega * rep(sqrt(pmax(1/theta - 1, 0)), rep(p, k))
	L <- L * rep(ifelse(apply(L, 2, sum) < 0, -1, 1), rep(p, k))
	vnames <- dimnames(cv)[[2]]
	if(length(vnames) != p) vnames <- paste("V", 1:p, sep = "")
	dimnames(L) <- list(vnames, paste("Factor", 1:k, sep = ""))
	uniq <- s^2
	names(uniq) <- vnames
	value <- list(loadings = L, uniquenesses = uniq, criteria = c(objective = z$fmin),
		factors = k, dof = dof, method = "mle", converged = z$iter[1] < maxit,
		heywood = vnames[s <= lo * (1 + 1e-08)], n.obs = n.obs, call = call)
	if(!is.na(n.obs) && dof > 0) {
		value$STATISTIC <- (n.obs - 1 - (2 * p + 5)/6 - (2 * k)/3) * z$fmin
		value$PVAL <- .pchisq.upper(value$STATISTIC, dof)
	}
	if(rotation != "none" && k > 1) {
		r <- rotate(L, rotation, eps = 1e-12)
		value$loadings <- r$loadings
		value$rotmat <- r$rotmat
		value$rotation <- rotation
	}
	class(value) <- "factanal"
	value
}

loadings <- function(x) x$loadings
uniquenesses <- function(x) x$uniquenesses

print.factanal <- function(x, digits = 3, ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\nUniquenesses:\n")
	print(round(x$uniquenesses, digits))
	cat("\nLoadings:\n")
	print(round(x$loadings, digits))
	if(length(x$heywood))
		cat("\nHeywood case: uniqueness at its lower bound for", paste(x$heywood, collapse = ", "), "\n")
	if(!is.null(x$STATISTIC))
		cat("\nThe chi square statistic is", round(x$STATISTIC, 2), "on", x$dof,
			"degrees of freedom.\nThe p-value is", signif(x$PVAL, 3), "\n")
	invisible(x)
}

summary.factanal <- function(object, ...)
{
	oldClass(object) <- c("summary.factanal", "factanal")
	object
}

print.summary.factanal <- function(x, digits = 3, ...)
{
	print.factanal(x, digits)
	ss <- apply(x$loadings^2, 2, sum)
	cat("\nSums of squares of the loadings:\n")
	print(round(rbind("SS loadings" = ss, "Proportion Var" = ss/dim(x$loadings)[1]), digits))
	cat("\nObjective at the solution:", signif(x$criteria, 6), "\n")
	invisible(x)
}

# ---- rotations ------------------------------------------------------------------------

# The orthomax family through S_orthomax; rotmat takes x to the rotated loadings.
.orthomax <- function(x, gamma, normalize, eps, maxit)
{
	x <- as.matrix(x)
	storage.mode(x) <- "double"
	if(any(!is.finite(x))) stop("loadings must be finite")
	p <- dim(x)[1]
	k <- dim(x)[2]
	z <- .C("S_orthomax", p, k, y = x, as.double(gamma), as.double(eps), as.integer(normalize != 0),
		sweeps = as.integer(maxit))
	y <- matrix(z$y, p, k, dimnames = dimnames(x))
	list(loadings = y, rotmat = solve(crossprod(x), crossprod(x, y)), sweeps = z$sweeps)
}

varimax <- function(x, normalize = T, eps = 1e-05, maxit = 1000)
.orthomax(x, 1, normalize, eps, maxit)

quartimax <- function(x, normalize = T, eps = 1e-05, maxit = 1000)
.orthomax(x, 0, normalize, eps, maxit)

# Promax: the varimax loadings raised to the power m (keeping their signs)
# are the target of a least-squares fit; its columns are scaled so that
# the factors have unit variance.
promax <- function(x, m = 4, normalize = T, eps = 1e-05)
{
	v <- varimax(x, normalize, eps)$loadings
	x <- as.matrix(x)
	target <- v * abs(v)^(m - 1)
	u <- solve(crossprod(x), crossprod(x, target))
	u <- u * rep(sqrt(diag(solve(crossprod(u)))), rep(dim(u)[1], dim(u)[2]))
	y <- x %*% u
	dimnames(y) <- dimnames(x)
	list(loadings = y, rotmat = u)
}

rotate <- function(x, rotation = "varimax", ...)
{
	if(inherits(x, "factanal")) x <- x$loadings
	what <- pmatch(rotation, c("varimax", "quartimax", "promax"))
	if(is.na(what)) stop("rotation must be \"varimax\", \"quartimax\" or \"promax\"")
	switch(what, varimax(x, ...), quartimax(x, ...), promax(x, ...))
}

# ---- convex hulls -------------------------------------------------------------------

# The convex hull of the points (x, y): the indices of its vertices in
# clockwise order (with onbase, points on its edges too).  With peel, the
# nested hull layers: depth (each point's layer), hull (the points layer by
# layer) and count (the points of each layer); the points left when fewer
# than three remain, or all are collinear, or maxpeel layers are taken,
# form the last layer.
chull <- function(x, y = NULL, peel = F, maxpeel = length(x), onbase = T, tol = 0.0001)
{
	if(is.null(y)) {
		if(length(dim(x)) == 2 && dim(x)[2] == 2) {
			y <- x[, 2]
			x <- x[, 1]
		}
		else if(is.list(x) && !is.null(x$x) && !is.null(x$y)) {
			y <- x$y
			x <- x$x
		}
		else stop("x must be a two-column matrix or a list with x and y when y is missing")
	}
	x <- as.double(x)
	y <- as.double(y)
	n <- length(x)
	if(length(y) != n) stop("x and y must have the same length")
	if(any(!is.finite(x)) || any(!is.finite(y))) stop("missing or infinite values in x or y are not allowed")
	tol <- as.double(tol)
	if(peel) {
		if(n == 0) return(list(depth = integer(0), hull = integer(0), count = integer(0)))
		z <- .Fortran("dchpeel", x, y, n, as.integer(maxpeel), depth = integer(n), hull = integer(n),
			count = integer(n), nlayer = integer(1), integer(n), double(n), integer(n), integer(n),
			integer(n), tol)
		return(list(depth = z$depth, hull = z$hull, count = z$count[seq(length = z$nlayer)]))
	}
	if(n < 3) return(seq(length = n))
	z <- .Fortran("dchull", x, y, n, double(n), integer(n), integer(n), hull = integer(n),
		as.logical(onbase), tol, nh = integer(1), ier = integer(1))
	if(z$ier != 0) {
		# all points on one line: its two ends
		o <- order(x, y)
		return(unique(c(o[1], o[n])))
	}
	z$hull[seq(length = z$nh)]
}

# ---- two-dimensional and hexagonal binning ----------------------------------------

# Counts of (x, y) in the rectangles of the breaks, each closed on the left
# and below: counts[i, j] for xbreaks[i] <= x < xbreaks[i + 1] and likewise y.
hist2d <- function(x, y, xbreaks = pretty(x, 10), ybreaks = pretty(y, 10), density = F)
{
	if(length(x) != length(y)) stop("x and y must have the same length")
	if(length(xbreaks) < 2 || length(ybreaks) < 2) stop("need at least two breaks on each axis")
	if(any(diff(xbreaks) <= 0) || any(diff(ybreaks) <= 0)) stop("breaks must be increasing")
	if(length(x) == 0) stop("no points to count")
	keep <- !is.na(x) & !is.na(y)
	nx <- length(xbreaks)
	ny <- length(ybreaks)
	z <- .Fortran("hist2d", as.single(x[keep]), as.single(y[keep]), sum(keep), as.single(xbreaks), nx,
		as.single(ybreaks), ny, as.logical(density), counts = single((nx - 1) * (ny - 1)))$counts
	list(x = (xbreaks[-1] + xbreaks[-nx])/2, y = (ybreaks[-1] + ybreaks[-ny])/2,
		z = matrix(as.double(z), nx - 1, ny - 1), xbreaks = xbreaks, ybreaks = ybreaks)
}

# Hexagonal binning: the occupied cells of a lattice of hexagons xbins wide
# over xbnds by ybnds (shape the height over the width of the region), with
# their counts, centres of mass and centres.
hexbin <- function(x, y, xbins = 30, shape = 1, xbnds = range(x), ybnds = range(y))
{
	x <- as.double(x)
	y <- as.double(y)
	n <- length(x)
	if(length(y) != n) stop("x and y must have the same length")
	if(n == 0) stop("no points to bin")
	if(any(!is.finite(x)) || any(!is.finite(y))) stop("missing or infinite values in x or y are not allowed")
	if(length(xbins) != 1 || !is.finite(xbins) || xbins < 1) stop("xbins must be one number of 1 or more")
	if(length(shape) != 1 || !is.finite(shape) || shape <= 0) stop("shape must be positive")
	if(diff(xbnds) <= 0 || diff(ybnds) <= 0) stop("the bounds must have positive width")
	if(min(x) < xbnds[1] || max(x) > xbnds[2] || min(y) < ybnds[1] || max(y) > ybnds[2])
		stop("the bounds must hold every point")
	jinc <- floor(xbins + 0.5) + 1
	top <- xbins * shape/sqrt(3)
	rows <- max(2 * floor(top + 0.5) + 1, 2 * floor(top) + 2) + 1
	lmax <- rows * jinc
	z <- .Fortran("sshexbin", as.single(x), as.single(y), cell = integer(n), cnt = integer(lmax),
		xcm = single(lmax), ycm = single(lmax), as.single(xbins), as.single(shape), as.single(xbnds),
		as.single(ybnds), dimen = as.integer(c(rows, jinc)), n = n)
	k <- seq(length = z$n)
	.hexbin.object(z$cell[k], z$cnt[k], as.double(z$xcm[k]), as.double(z$ycm[k]), xbins, shape, xbnds, ybnds,
		z$dimen, n)
}

# The hexbin record, with the centres of its cells.
.hexbin.object <- function(cell, count, xcm, ycm, xbins, shape, xbnds, ybnds, dimen, n)
{
	jinc <- dimen[2]
	r <- (cell - 1) %/% jinc
	sx <- (cell - 1) %% jinc + 0.5 * (r %% 2)
	c1 <- xbins/diff(xbnds)
	c2 <- xbins * shape/(sqrt(3) * diff(ybnds))
	structure(list(cell = cell, count = count, xcm = xcm, ycm = ycm, xcenter = xbnds[1] + sx/c1,
		ycenter = ybnds[1] + (r/2)/c2, xbins = xbins, shape = shape, xbnds = xbnds, ybnds = ybnds,
		dimen = dimen, n = n), class = "hexbin")
}

# The counts smoothed over two rings of neighbours with weights wts (centre,
# first ring, second ring); the lattice grows by two cells on every side.
smooth.hexbin <- function(bin, wts = c(48, 4, 1))
{
	if(!inherits(bin, "hexbin")) stop("bin must be a hexbin object")
	wts <- as.integer(wts)
	if(length(wts) != 3 || any(is.na(wts)) || any(wts < 0)) stop("wts must be three non-negative integers")
	jinc <- bin$dimen[2]
	r <- (bin$cell - 1) %/% jinc
	J <- jinc + 4
	rows <- bin$dimen[1] + 4
	cell <- as.integer((r + 2) * J + (bin$cell - 1) %% jinc + 2 + 1)
	lmax <- rows * J
	z <- .Fortran("sshexsmo", cell = c(cell, integer(lmax - length(cell))),
		cnt = c(as.integer(bin$count), integer(lmax - length(cell))), n = length(cell), lmax,
		integer(lmax), J, wts)
	c1 <- bin$xbins/diff(bin$xbnds)
	c2 <- bin$xbins * bin$shape/(sqrt(3) * diff(bin$ybnds))
	xbnds <- bin$xbnds + c(-2, 2)/c1
	ybnds <- bin$ybnds + c(-1, 1)/c2
	xbins <- bin$xbins + 4
	shape <- c2 * sqrt(3) * diff(ybnds)/xbins
	k <- seq(length = z$n)
	value <- .hexbin.object(z$cell[k], z$cnt[k], rep(NA, z$n), rep(NA, z$n), xbins, shape, xbnds, ybnds,
		c(rows, J), bin$n)
	value$wts <- wts
	value
}

# The erosion of the occupied cells from the boundary inwards: erode gives,
# for each cell, the step at which its count was worn away (boundary cells
# go first; cells deep inside the point cloud last).
erode.hexbin <- function(bin)
{
	if(!inherits(bin, "hexbin")) stop("bin must be a hexbin object")
	lmax <- bin$dimen[1] * bin$dimen[2]
	n <- length(bin$cell)
	z <- .Fortran("ssherode", as.integer(bin$cell), as.integer(bin$count), n, as.integer(bin$dimen),
		erode = integer(lmax), integer(lmax), integer(lmax), integer(lmax), integer(6 * lmax), integer(lmax + 1))
	bin$erode <- z$erode[seq(length = n)]
	bin
}

# ---- common principal components ---------------------------------------------------

# One orthogonal matrix of principal axes common to several covariance
# matrices (a list of p by p matrices, or a p by p by k array), by falg:
# method "ml" the Flury-Gautschi steps of the maximum-likelihood fit, "ls"
# the angles that minimise the weighted squares off the diagonal.  The
# start is the eigenvectors of the weighted mean of the matrices.
common.pc <- function(covs, n.obs, method = "ml", eps = 1e-10, maxit = 100)
{
	if(is.list(covs)) {
		k <- length(covs)
		if(k == 0) stop("no covariance matrices")
		p <- nrow(as.matrix(covs[[1]]))
		A <- double(0)
		for(i in 1:k) {
			a <- as.matrix(covs[[i]])
			if(any(dim(a) != c(p, p))) stop("the covariance matrices must all be square and of one size")
			A <- c(A, as.double(a))
		}
	}
	else {
		d <- dim(covs)
		if(length(d) != 3 || d[1] != d[2]) stop("covs must be a list of square matrices or a p by p by k array")
		p <- d[1]
		k <- d[3]
		A <- as.double(covs)
	}
	if(any(!is.finite(A))) stop("the covariance matrices have missing or infinite values")
	if(missing(n.obs)) n.obs <- rep(1, k)
	n.obs <- as.double(n.obs)
	if(length(n.obs) != k || any(is.na(n.obs)) || any(n.obs <= 0)) stop("n.obs must be one positive weight per matrix")
	what <- pmatch(method, c("ml", "ls"))
	if(is.na(what)) stop("method must be \"ml\" or \"ls\"")
	pooled <- matrix(0, p, p)
	for(i in 1:k) pooled <- pooled + n.obs[i] * matrix(A[(i - 1) * p * p + 1:(p * p)], p, p)
	B <- eigen(pooled/sum(n.obs), symmetric = T)$vectors
	z <- .C("falg", A = A, n.obs, B = as.double(B), eps = as.double(eps), 1e-12, as.integer(what == 1), p, k,
		sweeps = as.integer(maxit), status = integer(1))
	if(z$status == 2) stop("the covariance matrices must be positive definite")
	if(z$status == 1) warning(paste("common.pc: no convergence in", maxit, "sweeps"))
	values <- matrix(0, p, k)
	for(i in 1:k) values[, i] <- diag(matrix(z$A[(i - 1) * p * p + 1:(p * p)], p, p))
	list(vectors = matrix(z$B, p, p), values = values, change = z$eps, sweeps = z$sweeps)
}

# ---- covariance models for several groups ----------------------------------------

# Proportional covariance matrices: group g's covariance is scales[g]^2
# times the common cov, with scales[1] = 1, fitted to the groups' matrices
# (a list) with weights n.obs by maximum likelihood (pcm).
# The group matrices of a covariance model as one array with their weights
# and a starting inverse (of the pooled matrix), or the message refusing them.
.group.covs <- function(covs, n.obs)
{
	if(!is.list(covs) || length(covs) < 1) return("covs must be a list of covariance matrices")
	G <- length(covs)
	p <- nrow(as.matrix(covs[[1]]))
	S <- double(0)
	for(g in 1:G) {
		a <- as.matrix(covs[[g]])
		if(any(dim(a) != c(p, p))) return("the covariance matrices must all be square and of one size")
		if(any(!is.finite(a))) return(paste("the covariance matrix of group", g, "has missing or infinite values"))
		if(qr(a)$rank < p) return(paste("the covariance matrix of group", g, "is singular"))
		S <- c(S, as.double(a))
	}
	if(missing(n.obs)) n.obs <- rep(1, G)
	n.obs <- as.integer(n.obs)
	if(length(n.obs) != G || any(is.na(n.obs)) || any(n.obs < 1)) return("n.obs must be one positive count per group")
	pooled <- matrix(0, p, p)
	for(g in 1:G) pooled <- pooled + n.obs[g] * matrix(S[(g - 1) * p * p + 1:(p * p)], p, p)
	list(S = S, p = p, G = G, n.obs = n.obs, Sinv = as.double(solve(pooled/sum(n.obs))))
}

# Fits a covariance model of several groups by its routine (nscales
# scales per group): the fit, or the message refusing the input or the
# failed fit, for the caller to raise in its own name.
.group.fit <- function(routine, what, covs, n.obs, maxit, tol, nscales)
{
	a <- .group.covs(covs, n.obs)
	if(is.character(a)) return(a)
	p <- a$p
	z <- .C(routine, a$S, p, a$G, a$n.obs, iterations = as.integer(maxit), as.double(tol),
		Sinv = a$Sinv, scales = double(a$G * nscales), logdet = double(1), cov = double(p * p),
		double(p * p), rank = integer(1), loglik = double(1), status = as.integer(1))
	if(z$status >= 8) return(paste("numerical failure in fitting", what))
	if(z$rank < p) return("the common covariance matrix is singular")
	list(cov = matrix(z$cov, p, p), scales = z$scales, loglik = z$loglik, iterations = z$iterations,
		converged = z$status %% 2 == 0)
}

proportional.cov <- function(covs, n.obs, maxit = 500, tol = 1e-10)
{
	r <- .group.fit("pcm", "proportional covariances", covs, n.obs, maxit, tol, 1)
	if(is.character(r)) stop(r)
	if(!r$converged) warning(paste("proportional.cov: no convergence in", maxit, "iterations"))
	r[c("cov", "scales", "loglik", "iterations")]
}

# Group covariance matrices D_g cov D_g sharing one matrix up to a positive
# scale per group and variable (D_1 = I): the groups share their
# correlations.  scales is G x p.
scaled.cov <- function(covs, n.obs, maxit = 500, tol = 1e-10)
{
	r <- .group.fit("ecm", "scaled covariances", covs, n.obs, maxit, tol, nrow(as.matrix(covs[[1]])))
	if(is.character(r)) stop(r)
	if(!r$converged) warning(paste("scaled.cov: no convergence in", maxit, "iterations"))
	r$scales <- matrix(r$scales, length(covs))
	r[c("cov", "scales", "loglik", "iterations")]
}

# The genetic subset searches.  A member of the population is a list of
# observation numbers; the search returns every member with its objective
# and the caller takes the best.  Positions are drawn with equal
# probabilities; stock is a list of subsets to start from (for instance the
# population of an earlier call).  mutate.prob: point mutation, shrink by
# one, grow by one, random size.
.genetic.setup <- function(n, lo, popsize, mutate.prob, random.n, births.n, stock, maxslen)
{
	popsize <- as.integer(popsize)
	random.n <- as.integer(random.n)
	births.n <- as.integer(births.n)
	maxslen <- as.integer(maxslen)
	if(length(popsize) != 1 || is.na(popsize) || popsize < 1) return("popsize must be a positive count")
	if(length(random.n) != 1 || is.na(random.n) || random.n < 0) return("random.n must be a count")
	if(length(births.n) != 1 || is.na(births.n) || births.n < 0) return("births.n must be a count")
	if(length(maxslen) != 1 || is.na(maxslen) || maxslen < lo || maxslen > n)
		return(paste("maxslen must lie between", lo, "and", n))
	mutate.prob <- as.double(mutate.prob)
	if(length(mutate.prob) != 4 || any(is.na(mutate.prob)) || any(mutate.prob < 0) || sum(mutate.prob[2:4]) > 1)
		return("mutate.prob must be four probabilities, the last three summing to at most 1")
	pop <- integer(maxslen * popsize)
	size <- integer(popsize)
	if(!is.list(stock)) return("stock must be a list of subsets")
	if(length(stock) > popsize) return("stock has more subsets than popsize")
	for(l in seq(along = stock)) {
		s <- as.integer(stock[[l]])
		if(length(s) < 1 || length(s) > maxslen) return(paste("subset", l, "of stock must have 1 to", maxslen, "numbers"))
		if(any(is.na(s)) || any(s < 1) || any(s > n)) return(paste("subset", l, "of stock must hold observation numbers in 1 to", n))
		pop[(l - 1) * maxslen + seq(along = s)] <- s
		size[l] <- length(s)
	}
	list(popsize = popsize, prob = mutate.prob, random.n = random.n, births.n = births.n, maxslen = maxslen,
		pop = pop, size = size, nstart = length(stock), csel = (1:popsize)/popsize)
}

# The members of a search's result as a list of subsets.
.genetic.members <- function(pop, size, maxslen)
{
	pop <- matrix(pop, maxslen)
	members <- vector("list", length(size))
	for(l in seq(along = size)) members[[l]] <- as.integer(pop[seq(length = size[l]), l])
	members
}

.robust.data <- function(x, what)
{
	if(is.data.frame(x)) {
		for(j in seq(along = x))
			if(mode(x[[j]]) != "numeric" || is.factor(x[[j]])) return(paste("column", j, "of", what, "is not numeric"))
		x <- as.matrix(x)
	}
	if(mode(x) != "numeric" || is.factor(x)) return(paste(what, "must be numeric"))
	x <- .as.columns(x)
	if(any(is.na(x))) return(paste("missing values in", what, "are not allowed"))
	if(any(!is.finite(x))) return(paste("infinite values in", what, "are not allowed"))
	x
}

# The minimum volume ellipsoid: the member whose ellipsoid through its
# quantile-th nearest point has the least volume.  The covariance is the
# member's covariance scaled so that the ellipsoid holds that point, then
# made consistent at the normal by qchisq(quantile/n, p).
# The design (with the column of ones first when intercept) and the
# responses of a robust regression, or the message refusing them.
.robust.regression <- function(x, y, intercept)
{
	x <- .robust.data(x, "x")
	if(is.character(x)) return(x)
	nm <- dimnames(x)[[2]]
	if(is.null(nm)) nm <- paste("X", 1:dim(x)[2], sep = "")
	y <- .robust.data(y, "y")
	if(is.character(y)) return(y)
	n <- dim(x)[1]
	if(dim(y)[1] != n) return("x and y must have the same number of observations")
	if(intercept) {
		x <- cbind(1, x)
		nm <- c("Intercept", nm)
	}
	p <- dim(x)[2]
	if(n < p + 1) return(paste("need at least", p + 1, "observations for", p, "coefficients"))
	list(x = x, y = y, names = nm, n = n, p = p)
}

cov.mve <- function(x, cor = F, print = T, popsize, mutate.prob = c(0.15, 0.2, 0.2, 0.2), random.n, births.n,
	stock = list(), maxslen, quantile)
{
	x <- .robust.data(x, "x")
	if(is.character(x)) stop(x)
	n <- dim(x)[1]
	p <- dim(x)[2]
	if(n < p + 1) stop(paste("need at least", p + 1, "observations for", p, "variables"))
	if(missing(quantile)) quantile <- floor((n + p + 1)/2)
	quantile <- as.integer(quantile)
	if(length(quantile) != 1 || is.na(quantile) || quantile < p + 1 || quantile > n)
		stop(paste("quantile must lie between", p + 1, "and", n))
	if(missing(popsize)) popsize <- 50
	if(missing(random.n)) random.n <- 50
	if(missing(births.n)) births.n <- 50 + 15 * p^2
	if(missing(maxslen)) maxslen <- max(p + 1, min(n, floor((n + p + 1)/2)))
	g <- .genetic.setup(n, p + 1, popsize, mutate.prob, random.n, births.n, stock, maxslen)
	if(is.character(g)) stop(g)
	tol <- 1e-10
	z <- .Fortran("mvegen", x, n, p, g$popsize, g$prob, g$random.n, g$births.n, pop = g$pop, g$maxslen,
		obj = double(g$popsize), size = g$size, g$nstart, integer(g$maxslen), g$csel, quantile,
		double(p * p), double(p), double(p * p), tol, double(p), double(n), double(g$maxslen * p),
		integer(2 * g$maxslen), nevals = integer(1), nsing = integer(1))
	best <- order(z$obj)[1]
	if(z$obj[best] >= 1e100) stop("every subset of the population is singular")
	members <- .genetic.members(z$pop, z$size, g$maxslen)
	m <- z$size[best]
	s <- .Fortran("gtobjmve", x, members[[best]], m, n, p, quantile, 1e100, cov = double(p * p),
		center = double(p), double(p * p), tol, double(p), d = double(n), double(m * p))
	q <- sort(s$d)[quantile]
	cov <- matrix(s$cov * q/qchisq(quantile/n, p), p, p)
	nm <- dimnames(x)[[2]]
	dimnames(cov) <- list(nm, nm)
	center <- s$center
	names(center) <- nm
	ans <- list(cov = cov, center = center, best = sort(unique(members[[best]])), population = members,
		objective = z$obj, evaluations = z$nevals, singular = z$nsing)
	if(cor) {
		sd <- sqrt(diag(cov))
		ans$cor <- cov/outer(sd, sd)
	}
	if(print) print(ans[c("center", "cov", if(cor) "cor")])
	invisible(ans)
}

# Least trimmed squares: the member whose fit has the least mean of the
# quan smallest squared residuals; its coefficients, residuals and that
# mean (objective) are returned.
ltsreg <- function(x, y, intercept = T, quan, popsize, mutate.prob = c(0.15, 0.2, 0.2, 0.2), random.n,
	births.n, stock = list(), maxslen)
{
	call <- match.call()
	d <- .robust.regression(x, y, intercept)
	if(is.character(d)) stop(d)
	if(dim(d$y)[2] != 1) stop("y must be a single response")
	x <- d$x
	y <- as.double(d$y)
	nm <- d$names
	n <- d$n
	p <- d$p
	if(missing(quan)) quan <- floor((n + p + 1)/2)
	quan <- as.integer(quan)
	if(length(quan) != 1 || is.na(quan) || quan < floor(n/2) || quan > n)
		stop(paste("quan must lie between", floor(n/2), "and", n))
	if(missing(popsize)) popsize <- 10 * p
	if(missing(random.n)) random.n <- 50
	if(missing(births.n)) births.n <- 100 + 20 * p^2
	if(missing(maxslen)) maxslen <- min(n, 2 * p)
	g <- .genetic.setup(n, p, popsize, mutate.prob, random.n, births.n, stock, maxslen)
	if(is.character(g)) stop(g)
	tx <- t(x)
	ls <- g$maxslen
	z <- .Fortran("ltsreg", tx, y, n, p, g$popsize, g$prob, g$random.n, g$births.n, pop = g$pop, ls,
		obj = double(g$popsize), size = g$size, g$nstart, 0:0, integer(ls), double(n), g$csel,
		double(ls * p), double(ls), integer(p), double(p), double(ls), double(p), double(2 * p), 0:0,
		integer(2 * ls), quan)
	best <- order(z$obj)[1]
	if(z$obj[best] >= 1e36) stop("every subset of the population gives a singular fit")
	members <- .genetic.members(z$pop, z$size, ls)
	m <- z$size[best]
	s <- .Fortran("gtobjlts", tx, y, members[[best]], m, double(1), n, p, quan, double(m * p), double(m), m,
		integer(p), double(p), double(m), coef = double(p), double(n), double(2 * p), 0:0, 0:0)
	# The best member is a fit to at most 2p observations, which is not yet
	# a least trimmed squares fit: concentration steps refit least squares
	# on the quan smallest squared residuals until the criterion stops
	# falling (it never rises), ending at the fit of an h-subset.
	coef <- s$coef
	objective <- z$obj[best]
	for(step in 1:100) {
		r2 <- as.double(y - x %*% coef)^2
		keep <- order(r2)[1:quan]
		refit <- qr.coef(qr(x[keep, , drop = F]), y[keep])
		if(any(is.na(refit))) break
		value <- mean(sort(as.double(y - x %*% refit)^2)[1:quan])
		if(value >= objective) break
		coef <- refit
		objective <- value
	}
	coef <- as.double(coef)
	names(coef) <- nm
	fit <- as.double(x %*% coef)
	structure(list(coefficients = coef, residuals = y - fit, fitted.values = fit, objective = objective,
		quan = quan, best = sort(unique(members[[best]])), population = members, call = call), class = "lts")
}

# The call and coefficients of a robust regression, as print methods begin.
.print.robust.fit <- function(x, ...)
{
	if(!is.null(x$call)) {
		cat("Call:\n")
		dput(x$call)
	}
	cat("\nCoefficients:\n")
	print(x$coefficients, ...)
}

print.lts <- function(x, ...)
{
	.print.robust.fit(x, ...)
	cat("\nMean of the", x$quan, "smallest squared residuals:", format(x$objective), "\n")
	invisible(x)
}

coef.lts <- function(object, ...) object$coefficients

# Least median of squares: the fit whose h-th smallest absolute residual,
# h = floor(n/2) + 1 (the median), is least over exact fits through p
# observations; all p-subsets when there are at most 10000 of them, else
# 3000 nonsingular random ones from the search's own generator (seeded the
# same in every call).  Several responses (the columns of y) share the
# subsets.
lmsreg <- function(x, y, intercept = T)
{
	call <- match.call()
	d <- .robust.regression(x, y, intercept)
	if(is.character(d)) stop(d)
	x <- d$x
	y <- d$y
	n <- d$n
	p <- d$p
	m <- dim(y)[2]
	h <- floor(n/2) + 1
	nsub <- choose(n, p)
	if(nsub <= 10000) {
		method <- "A"
		nsamp <- nsub
	}
	else {
		method <- "R"
		nsamp <- 3000
	}
	big <- max(abs(y))
	tol <- 1e-09 * (if(big > 0) big else 1)
	z <- .Fortran("sublms", m, p, n, as.integer(intercept), as.integer(p + 1), tol, t(x), t(y), double(p + m),
		as.double(rep(1, p + m)), 0:0, method, as.integer(h), as.integer(nsamp), coef = double((p + 1) * m),
		best = integer(p * m), double(n), double(n * m), rsq = double(m), active = integer(m),
		nsing = integer(1), count = integer(1), double(p * p), double(p * m), double(p * m), integer(p), double(n),
		double(n), integer(p), double(p), double(2 * p), crit = double(m), scale = double(m),
		1/qnorm(0.75))
	if(z$nsing >= z$count) stop(paste("every subset of", p, "observations gives a singular fit"))
	coef <- matrix(z$coef, p + 1)[1:p, , drop = F]
	exact <- z$active == 0
	scale <- ifelse(exact, 0, z$scale)
	rsq <- ifelse(exact, 1, z$rsq)
	fit <- x %*% coef
	resid <- y - fit
	wt <- resid
	for(k in 1:m)
		wt[, k] <- if(exact[k]) as.numeric(abs(resid[, k]) <= tol) else as.numeric(abs(resid[, k]/scale[k]) <= 2.5)
	best <- matrix(z$best, p)
	if(m == 1) {
		coef <- as.double(coef)
		names(coef) <- d$names
		resid <- as.double(resid)
		fit <- as.double(fit)
		wt <- as.double(wt)
		best <- sort(as.integer(best))
	}
	else dimnames(coef) <- list(d$names, dimnames(y)[[2]])
	structure(list(coefficients = coef, residuals = resid, fitted.values = fit, scale = scale, rsquared = rsq,
		weights = wt, crit = ifelse(exact, 0, z$crit), best = best, exact.fit = exact, quan = h,
		subsets = z$count, call = call), class = "lms")
}

print.lms <- function(x, ...)
{
	.print.robust.fit(x, ...)
	if(all(x$exact.fit)) cat("\nAn exact fit: at least", x$quan, "observations lie on the fitted hyperplane\n")
	else {
		cat("\nScale estimate:", format(x$scale), "\n")
		cat("Robust R-squared:", format(x$rsquared), "\n")
	}
	invisible(x)
}

coef.lms <- function(object, ...) object$coefficients

# The minimum covariance determinant by FAST-MCD: the raw estimate (the
# mean of the best quan-subset and its covariance with the consistency
# correction), 0/1 weights flagging the observations within the 0.975
# chi-square quantile of its robust distances, and the reweighted mean and
# covariance of the flagged observations.  When quan observations lie on a
# hyperplane the result reports that exact fit instead.
cov.mcd <- function(x, cor = F, print = T, quan = floor((n + p + 1)/2), ntrial = 500)
{
	call <- match.call()
	x <- .robust.data(x, "x")
	if(is.character(x)) stop(x)
	n <- dim(x)[1]
	p <- dim(x)[2]
	nm <- dimnames(x)[[2]]
	if(p > 50) stop(paste("cov.mcd handles at most 50 variables, not", p))
	if(n < p + 1) stop(paste("need at least", p + 1, "observations for", p, "variables"))
	quan <- as.integer(quan)
	if(length(quan) != 1 || is.na(quan) || quan < floor(n/2) || quan > n)
		stop(paste("quan must lie between", floor(n/2), "and", n))
	ntrial <- as.integer(ntrial)
	if(length(ntrial) != 1 || is.na(ntrial) || ntrial < 1) stop("ntrial must be a positive count")
	z <- .C("S_fastmcd", x, n, p, quan, ntrial, rawcov = double(p * p), center = double(p), best = integer(quan),
		det = double(1), weights = integer(n), status = 0:0, coef = double(5 * p), count = integer(1),
		cov = double(p * p), n)
	if(z$status == -2) stop(paste("cov.mcd handles at most", z$count, "variables"))
	if(z$status < 0) stop("cov.mcd: the work arrays of the search are too short")
	if(z$status > 0) {
		a <- matrix(z$coef, 5)[1, ]
		if(print) cat(if(z$status == 1) "The covariance matrix of the data is singular: " else "An exact fit: ",
				z$count, " of the ", n, " observations lie on the hyperplane through the centre with coefficients ",
				paste(signif(a, 7), collapse = " "), "\n", sep = "")
		cv <- matrix(z$rawcov, p, p, dimnames = list(nm, nm))
		ctr <- z$center
		names(ctr) <- nm
		return(list(center = ctr, cov = cv, mcd.wt = z$weights, exact.fit = list(status = z$status,
			count = z$count, coefficients = a), n.obs = n, quan = quan, call = call))
	}
	if(p == 1) {
		raw.center <- z$center
		raw.cov <- matrix(z$rawcov^2, 1, 1)
		crit <- z$cov^2
		best <- sort(order(abs(x[, 1] - raw.center))[1:quan])
		wt <- as.integer((x[, 1] - raw.center)^2/raw.cov[1, 1] <= qchisq(0.975, 1))
	}
	else {
		raw.center <- z$center
		raw.cov <- matrix(z$cov, p, p)
		crit <- z$det
		best <- sort(z$best)
		wt <- z$weights
	}
	keep <- x[wt == 1, , drop = F]
	ctr <- apply(keep, 2, mean)
	cv <- matrix(var(keep), p, p)
	names(ctr) <- names(raw.center) <- nm
	dimnames(cv) <- dimnames(raw.cov) <- list(nm, nm)
	r <- list(center = ctr, cov = cv, raw.center = raw.center, raw.cov = raw.cov, crit = crit, best = best,
		mcd.wt = wt, n.obs = n, quan = quan, call = call)
	if(cor) {
		s <- 1/sqrt(diag(cv))
		r$cor <- cv * outer(s, s)
	}
	r
}
