# Numerical linear algebra over the compiled routines: the QR decomposition
# and what is done with it, least-squares fits and their summary, linear
# systems, row and column summaries, sums of rows by group, orthonormal
# polynomials and the non-negative least-squares fit.  Every call of a
# compiled routine passes dimensions taken from the objects themselves.

# The matrix form of x (a vector is one column) as double data, or complex
# data when complex is T, new ones unless fresh is F (for callers whose
# routine copies them itself).
.numlib.matrix <- function(x, what = "x", fresh = T, complex = F)
{
	d <- dim(x)
	if(length(d) == 0) {
		labels <- names(x)
		x <- as.vector(x)
		dim(x) <- c(length(x), 1)
		if(length(labels)) dimnames(x) <- list(labels, NULL)
	}
	else if(length(d) != 2)
		.caller.stop(paste(what, "must be a vector or a matrix"))
	if(!any(mode(x) == c("numeric", "logical", if(complex) "complex")))
		.caller.stop(paste(what, "must be numeric"))
	# New data, never those of another variable: the routines write into
	# their arguments.
	storage.mode(x) <- if(complex) "complex" else "double"
	if(fresh) x + 0 else x
}

# The right-hand sides y as an n-row matrix (complex for a complex
# decomposition); what names them in errors.
.numlib.rhs <- function(y, n, fresh = T, complex = F, what = "y")
{
	y <- .numlib.matrix(y, what, fresh, complex)
	if(nrow(y) != n)
		.caller.stop(paste(what, "has", nrow(y), "rows, not the", n, "of the decomposition"))
	y
}

# The decomposition of a real or a complex matrix.
qr <- function(x, tol = 1e-07)
{
	cplx <- is.complex(x)
	# .Fortran hands the routine copies of its arguments.
	x <- .numlib.matrix(x, fresh = F, complex = cplx)
	if(any(is.na(x))) stop("missing values in x")
	if(any(Mod(x) == Inf)) stop("infinite values in x")
	tol <- .number.argument(tol, "tol")
	d <- dim(x)
	n <- d[1]
	p <- d[2]
	# No rows or no columns: nothing to reflect, rank 0 (the routine takes
	# no empty data).
	if(n == 0 || p == 0) {
		value <- list(qr = x, rank = as.integer(0), qraux = if(cplx) complex(p) else double(p),
			pivot = if(p > 0) 1:p else integer(0))
		attr(value, "class") <- "qr"
		return(value)
	}
	z <- .Fortran(if(cplx) "zqrdca" else "dqrdca", qr = x, as.integer(n), as.integer(n),
		as.integer(p), qraux = if(cplx) complex(p) else double(p),
		pivot = if(p > 0) 1:p else integer(0), if(cplx) complex(2 * p) else double(2 * p),
		rank = integer(1), as.double(tol))
	# The columns moved with the pivoting: so do their labels.
	decomposition <- z$qr
	labels <- dimnames(x)[[2]]
	if(length(labels)) dimnames(decomposition) <- list(dimnames(x)[[1]], labels[z$pivot])
	value <- list(qr = decomposition, rank = z$rank, qraux = z$qraux, pivot = z$pivot)
	attr(value, "class") <- "qr"
	value
}

is.qr <- function(x) inherits(x, "qr")

# One dqrsl_ (complex: zqrsl_) job over every column of y: the second
# output's rows.
.qr.apply <- function(qr, y, job, rows2, what = "y")
{
	if(!is.qr(qr)) .caller.stop("argument is not a QR decomposition")
	n <- nrow(qr$qr)
	cplx <- is.complex(qr$qr)
	if(is.complex(y) && !cplx) .caller.stop(paste("complex", what, "needs the decomposition of a complex matrix"))
	y <- .numlib.rhs(y, n, complex = cplx, what = what)
	if(any(is.na(y))) .caller.stop(paste("missing values in", what))
	if(any(Mod(y) == Inf)) .caller.stop(paste("infinite values in", what))
	ny <- ncol(y)
	k <- qr$rank
	zero <- if(cplx) 0i else 0
	# An empty decomposition or y: Q is the identity, the fit is zero.
	if(length(qr$qr) == 0 || ny == 0)
		return(list(out1 = y, out2 = if(job == 10) y else matrix(zero, rows2, ny), info = 0, y = y))
	z <- .Fortran(if(cplx) "zqrsl1" else "dqrsl1", qr$qr, as.integer(n), qr$qraux,
		as.integer(k), y, as.integer(ny), out1 = matrix(zero, n, ny),
		out2 = matrix(zero, rows2, ny), as.integer(job), info = integer(1))
	list(out1 = z$out1, out2 = z$out2, info = z$info, y = y)
}

# A result shaped like y: a vector when y was one.  The columns keep the
# labels of y's; residuals and fitted values, one for each observation,
# keep the row labels (the names of a vector y) too.
.qr.shape <- function(value, y, rows = F)
{
	if(length(dim(y)) == 0) {
		value <- as.vector(value)
		if(rows && length(names(y))) names(value) <- names(y)
		return(value)
	}
	labels <- dimnames(y)
	if(length(labels)) {
		if(!rows) labels <- list(NULL, labels[[2]])
		if(length(labels[[1]]) || length(labels[[2]])) dimnames(value) <- labels
	}
	value
}

qr.qy <- function(qr, y) .qr.shape(.qr.apply(qr, y, 10000, 1)$out1, y)

qr.qty <- function(qr, y) .qr.shape(.qr.apply(qr, y, 1000, 1)$out1, y)

qr.resid <- function(qr, y) .qr.shape(.qr.apply(qr, y, 10, nrow(qr$qr))$out2, y, T)

qr.fitted <- function(qr, y) .qr.shape(.qr.apply(qr, y, 1, nrow(qr$qr))$out2, y, T)

# Coefficients in the original column order; those of columns left out as
# collinear are NA.  qr.solve and solve use the helper, so that its errors
# name the function the user called.
qr.coef <- function(qr, y) .qr.coef(qr, y)

.qr.coef <- function(qr, y, what = "y")
{
	k <- qr$rank
	p <- ncol(qr$qr)
	z <- .qr.apply(qr, y, 100, max(k, 1), what)
	ny <- ncol(z$y)
	value <- matrix(as.double(NA), p, ny)
	if(k > 0)
		value[qr$pivot[seq(length = k)], ] <- z$out2[seq(length = k), , drop = F]
	labels <- dimnames(qr$qr)[[2]]
	if(length(labels)) labels <- labels[sort.list(qr$pivot)]
	if(length(labels) || length(dimnames(z$y)[[2]]))
		dimnames(value) <- list(labels, dimnames(z$y)[[2]])
	if(length(dim(y)) == 0) {
		value <- value[, 1]
		if(length(labels)) names(value) <- labels
	}
	value
}

qr.solve <- function(a, b, tol = 1e-07)
{
	tol <- .number.argument(tol, "tol")
	if(missing(b)) .qr.solve(a, tol = tol) else .qr.solve(a, b, tol)
}

# qr.solve, for solve too: its errors name the function the user called.
.qr.solve <- function(a, b, tol)
{
	if(!is.qr(a)) a <- qr(a, tol = tol)
	n <- nrow(a$qr)
	p <- ncol(a$qr)
	if(a$rank < p) .caller.stop("apparently singular matrix")
	if(missing(b)) b <- diag(1, n)
	.qr.coef(a, b, "b")
}

qr.Q <- function(qr, complete = F)
{
	n <- nrow(qr$qr)
	m <- if(complete) n else min(n, ncol(qr$qr))
	qr.qy(qr, diag(1, n, m))
}

qr.R <- function(qr, complete = F)
{
	R <- qr$qr
	n <- nrow(R)
	m <- if(complete) n else min(n, ncol(R))
	R <- R[seq(length = m), , drop = F]
	if(length(R)) R[row(R) > col(R)] <- 0
	R
}

# The solution of a %*% x = b (b the identity when missing: the inverse).
# A real system without missing values is solved by its LU factors when
# they are well enough conditioned to settle it, else decomposed and solved
# by the same decomposition and steps as qr.coef, which tell a singular
# system.
solve <- function(a, b, tol = 1e-07)
{
	# The common case first, in one step: a double square matrix, double
	# right-hand sides of as many rows and one number for tol.  Anything
	# else, missing or infinite values, and systems near singular take the
	# steps below, which say what was wrong.
	value <- .Call("s_lu_solve", a, if(missing(b)) NULL else b, tol)
	if(!is.null(value)) return(value)
	tol <- .number.argument(tol, "tol")
	# A missing b passed on would be a promise of one: the inverse is asked
	# for without it.
	if(is.qr(a)) return(if(missing(b)) .qr.solve(a, tol = tol) else .qr.solve(a, b, tol))
	cplx <- is.complex(a) || (if(missing(b)) F else is.complex(b))
	# s_dqrls and qr decompose a copy of data that a variable holds.
	a <- .numlib.matrix(a, "a", fresh = F, complex = cplx)
	n <- nrow(a)
	if(n != ncol(a)) stop("matrix must be square")
	if(n == 0 && missing(b)) return(a)
	y <- if(missing(b)) diag(1, n) else .numlib.matrix(b, "b", fresh = F, complex = cplx)
	if(nrow(y) != n) stop(paste("b has", nrow(y), "rows, not the", n, "of a"))
	if(n == 0) return(y)
	if(any(is.na(a))) stop("missing values in a")
	if(any(Mod(a) == Inf)) stop("infinite values in a")
	if(any(is.na(y))) stop("missing values in b")
	if(cplx) {
		q <- qr(a, tol = tol)
		if(q$rank < n) stop("apparently singular matrix")
		return(.qr.coef(q, if(missing(b)) y else b, "b"))
	}
	z <- .Call("s_dqrls", a, y, as.double(tol))
	if(z[[8]] < n) stop("apparently singular matrix")
	# Full rank: the columns kept their order.
	value <- z[[4]]
	labels <- dimnames(a)[[2]]
	if(!missing(b) && length(dim(b)) == 0) {
		if(length(labels)) names(value) <- labels
		return(value)
	}
	dim(value) <- c(n, ncol(y))
	if(length(labels) || length(dimnames(y)[[2]]))
		dimnames(value) <- list(labels, dimnames(y)[[2]])
	value
}

# The determinant from the LU factors of a square matrix: the product of
# the pivots, its sign turned by each row exchange; 0 for an exactly
# singular matrix, NA when x has a missing value.
det <- function(x)
{
	x <- .numlib.matrix(x, "x", fresh = F)
	n <- nrow(x)
	if(n != ncol(x)) stop("matrix must be square")
	if(n == 0) return(1)
	.Call("s_determinant", x)
}

# Least squares of y on x (a column of ones first when intercept), through
# the decomposition of linear models; rows weighted by wt.
lsfit <- function(x, y, wt = NULL, intercept = T, tolerance = 1e-07, yname = NULL)
{
	# s_dqrls decomposes a copy of data that a variable holds.
	x <- .numlib.matrix(x, fresh = F)
	tolerance <- .number.argument(tolerance, "tolerance")
	xnames <- dimnames(x)[[2]]
	if(!length(xnames)) xnames <- if(ncol(x)) paste("X", seq(length = ncol(x)), sep = "") else character(0)
	if(!intercept && !length(xnames)) stop("x has no columns and there is no intercept: nothing to fit")
	if(intercept) {
		x <- cbind(1, x)
		xnames <- c("Intercept", xnames)
	}
	dimnames(x) <- list(NULL, xnames)
	n <- nrow(x)
	p <- ncol(x)
	ymat <- .numlib.rhs(y, n, fresh = F)
	# The fit of data with missing or infinite values would be missing
	# throughout.
	if(any(is.na(x)) || any(abs(x) == Inf)) stop("missing or infinite values in x")
	if(any(is.na(ymat)) || any(abs(ymat) == Inf)) stop("missing or infinite values in y")
	ny <- ncol(ymat)
	if(length(wt)) {
		if(!is.numeric(wt)) stop("wt must be numeric")
		if(length(wt) != n) stop("wt must have one value per row of x")
		if(any(is.na(wt))) stop("missing values in wt")
		if(any(wt < 0)) stop("negative weights")
		sw <- sqrt(as.double(wt))
		x <- x * sw
		ymat <- ymat * sw
	}
	z <- .Call("s_dqrls", x, ymat, as.double(tolerance))
	rank <- z[[8]]
	pivot <- z[[2]]
	if(rank < p) warning("x matrix is collinear")
	b <- matrix(z[[4]], p, ny)
	coef <- matrix(NA, p, ny)
	if(rank > 0) coef[pivot[seq(length = rank)], ] <- b[seq(length = rank), , drop = F]
	resid <- matrix(z[[5]], n, ny)
	if(length(wt)) resid <- resid / ifelse(sw == 0, 1, sw)
	ynames <- dimnames(ymat)[[2]]
	if(length(yname)) ynames <- yname
	decomposition <- z[[1]]
	dimnames(decomposition) <- list(NULL, xnames[pivot])
	qr <- structure(list(qr = decomposition, rank = rank, qraux = z[[3]], pivot = pivot,
		qt = if(ny == 1) z[[6]] else matrix(z[[6]], n, ny), tol = tolerance),
		class = "qr")
	if(ny == 1) {
		coef <- as.vector(coef)
		names(coef) <- xnames
		resid <- as.vector(resid)
	}
	else {
		dimnames(coef) <- list(xnames, ynames)
		dimnames(resid) <- list(NULL, ynames)
	}
	value <- list(coef = coef, residuals = resid, intercept = intercept, qr = qr)
	if(length(wt)) value$wt <- wt
	value
}

# The coefficient table and the fit summary of one response of an lsfit:
# estimates, standard errors from the inverse of R, t values and their
# two-sided probabilities, the residual standard error, R-squared and F.
ls.diag.table <- function(ls.out)
{
	qr <- ls.out$qr
	k <- qr$rank
	resid <- ls.out$residuals
	if(length(dim(resid))) stop("one response only")
	n <- length(resid)
	w <- if(length(ls.out$wt)) ls.out$wt else rep(1, n)
	rdf <- sum(w > 0) - k
	rss <- sum(w * resid^2)
	s <- sqrt(rss / rdf)
	kk <- seq(length = k)
	R <- qr$qr[kk, kk, drop = F]
	Rinv <- .Fortran("dbksl", R, as.integer(k), as.integer(k), b = diag(1, k),
		as.integer(k), info = integer(1))$b
	Rinv[row(Rinv) > col(Rinv)] <- 0
	se <- rep(NA, length(ls.out$coef))
	se[qr$pivot[kk]] <- s * sqrt(rowSums(Rinv^2))
	est <- ls.out$coef
	tval <- est / se
	table <- cbind(Estimate = est, "Std.Err" = se, "t-value" = tval,
		"Pr(>|t|)" = 2 * (1 - pt(abs(tval), rdf)))
	dimnames(table) <- list(names(est), dimnames(table)[[2]])
	# The weighted responses, Q times the effects.
	sw <- sqrt(w)
	ys <- qr.qy(qr, qr$qt)
	if(ls.out$intercept) {
		tss <- sum((ys - sw * (sum(sw * ys) / sum(w)))^2)
		dfm <- k - 1
	}
	else {
		tss <- sum(ys^2)
		dfm <- k
	}
	rsq <- 1 - rss / tss
	fstat <- ((tss - rss) / dfm) / (rss / rdf)
	list(coef.table = table, std.dev = s, r.squared = rsq, df = c(dfm, rdf),
		F = fstat, "Pr(F)" = 1 - pf(fstat, dfm, rdf))
}

ls.print <- function(ls.out, digits = 4, print.it = T)
{
	z <- ls.diag.table(ls.out)
	summary <- c("Mean Sum Sq" = z$std.dev^2, "R Squared" = z$r.squared, "F-statistic" = z$F,
		"Df" = z$df[1], "Df" = z$df[2], "Pr(F)" = z[["Pr(F)"]])
	if(print.it) {
		cat("Residual Standard Error =", format(signif(z$std.dev, digits)),
			", Multiple R-Square =", format(signif(z$r.squared, digits)), "\n")
		cat("N =", length(ls.out$residuals), ", F-statistic =", format(signif(z$F, digits)),
			"on", z$df[1], "and", z$df[2], "df, p-value =",
			format(signif(z[["Pr(F)"]], digits)), "\n\n")
		print(signif(z$coef.table, digits))
	}
	invisible(list(summary = summary, coef.table = z$coef.table))
}

# Row and column sums, means and variances of a matrix (of an array: over
# the dimensions after dims, resp. up to dims, taken together).  Errors
# name the summary the user called.
.summary.shape <- function(x, dims, rows)
{
	d <- dim(x)
	if(length(d) < 2) .caller.stop("x must be a matrix or an array of two dimensions or more")
	if(dims < 1 || dims >= length(d)) .caller.stop("invalid dims")
	inner <- seq(length = dims)
	nr <- prod(d[inner])
	nc <- prod(d[ - inner])
	labels <- dimnames(x)
	keep <- if(rows) inner else - inner
	list(nr = as.integer(nr), nc = as.integer(nc), dim = d[keep],
		dimnames = if(length(labels)) labels[keep] else NULL)
}

.summary.value <- function(value, shape)
{
	if(length(shape$dim) > 1) {
		dim(value) <- shape$dim
		if(length(shape$dimnames)) dimnames(value) <- shape$dimnames
	}
	else if(length(shape$dimnames) && length(shape$dimnames[[1]]))
		names(value) <- shape$dimnames[[1]]
	value
}

# Sums or means (what 0, 1) or variances (what 2) by the compiled routines.
.row.col.summary <- function(x, na.rm, dims, rows, what)
{
	# A data frame is summarised as the matrix of its columns.
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!any(mode(x) == c("numeric", "logical"))) .caller.stop("x must be numeric")
	shape <- .summary.shape(x, dims, rows)
	nr <- shape$nr
	nc <- shape$nc
	count <- if(rows) nr else nc
	side <- if(rows) "S_row" else "S_col"
	if(what == 0 && storage.mode(x) == "integer") {
		value <- if(na.rm || any(is.na(x)))
			.C(paste(side, "Sums_long_NA", sep = ""), nr, nc, x, integer(count),
				as.integer(na.rm), NAOK = T)[[4]]
		else .C(paste(side, "Sums_long", sep = ""), nr, nc, x, integer(count))[[4]]
	}
	else {
		x <- as.double(x)
		if(what < 2)
			value <- .C(paste(side, "Sums_NA", sep = ""), nr, nc, x, double(count),
				as.integer(what), as.integer(na.rm), NAOK = T)[[4]]
		else value <- .C(paste(side, "SS_NA", sep = ""), nr, nc, x, double(count),
				as.integer(1), as.integer(na.rm), NAOK = T)[[4]]
	}
	.summary.value(value, shape)
}

rowSums <- function(x, na.rm = F, dims = 1) .row.col.summary(x, na.rm, dims, T, 0)
colSums <- function(x, na.rm = F, dims = 1) .row.col.summary(x, na.rm, dims, F, 0)
rowMeans <- function(x, na.rm = F, dims = 1) .row.col.summary(x, na.rm, dims, T, 1)
colMeans <- function(x, na.rm = F, dims = 1) .row.col.summary(x, na.rm, dims, F, 1)
rowVars <- function(x, na.rm = F, dims = 1) .row.col.summary(x, na.rm, dims, T, 2)
colVars <- function(x, na.rm = F, dims = 1) .row.col.summary(x, na.rm, dims, F, 2)
rowStdevs <- function(x, na.rm = F, dims = 1) sqrt(rowVars(x, na.rm, dims))
colStdevs <- function(x, na.rm = F, dims = 1) sqrt(colVars(x, na.rm, dims))

# Sums of the rows of x by group, one row per group in the order in which
# the groups first occur, the groups' labels as row names.  Rows whose
# group is NA are left out; a sum over an NA is NA.
rowsum <- function(x, group)
{
	x <- .numlib.matrix(x)
	n <- nrow(x)
	if(length(group) != n) stop("group must have one value per row of x")
	keep <- !is.na(group)
	labels <- unique(group[keep])
	codes <- match(group, labels)
	codes[!keep] <- NA
	# Missing cells travel as a finite marker that no cell holds.
	missing.cells <- is.na(x)
	finite <- x[!missing.cells & abs(x) < Inf]
	marker <- 2 * max(c(abs(finite), 1)) + 1
	x[missing.cells] <- marker
	z <- .C("S_rowsum", dims = as.integer(dim(x)), as.double(marker), x = x,
		as.double(codes), NAOK = T)
	g <- z$dims[1]
	value <- z$x[seq(length = g), , drop = F]
	value[value == marker] <- NA
	dimnames(value) <- list(as.character(labels), dimnames(x)[[2]])
	value
}

# The orthonormal polynomials of degrees 1 to degree over the points x, as
# the columns of a matrix; its "coefs" attribute evaluates the same basis at
# new points through predict.poly.
# With coefs (those of an earlier poly), the same polynomials at the points
# x: a model's terms are remade so for new data ("predict.parameters").
poly <- function(x, degree = 1, coefs = NULL)
{
	if(is.null(coefs)) {
		x <- as.double(x)
		n <- length(x)
		if(any(is.na(x))) stop("missing values in x")
		degree <- .number.argument(degree, "degree")
		if(degree < 1 || degree != round(degree)) stop("degree must be a whole number, at least 1")
		if(degree >= length(unique(x)))
			stop("degree must be less than the number of distinct points")
		z <- .Fortran("orth", x, Z = matrix(0, n, degree + 2), as.integer(n), as.integer(degree),
			alpha = double(degree), norm2 = double(degree + 2))
		value <- z$Z[, seq(3, length = degree), drop = F]
		dimnames(value) <- list(NULL, as.character(seq(length = degree)))
		coefs <- list(alpha = z$alpha, norm2 = z$norm2)
	}
	else {
		if(!is.list(coefs) || !is.numeric(coefs$alpha) || !is.numeric(coefs$norm2) ||
			length(coefs$norm2) != length(coefs$alpha) + 2)
			stop("coefs must be the coefs attribute of a result of poly")
		# Missing points give rows of missing values, as other terms do
		# at new data; no points give no rows.
		x <- as.double(x)
		ok <- !is.na(x)
		value <- matrix(as.double(NA), length(x), length(coefs$alpha),
			dimnames = list(NULL, as.character(seq(along = coefs$alpha))))
		if(any(ok)) value[ok, ] <- predict.poly(structure(0, coefs = coefs), x[ok])
	}
	attr(value, "coefs") <- coefs
	attr(value, "predict.parameters") <- list(coefs = coefs)
	value
}

predict.poly <- function(object, newdata)
{
	coefs <- attr(object, "coefs")
	degree <- length(coefs$alpha)
	x <- as.double(newdata)
	n <- length(x)
	if(any(is.na(x))) stop("missing values in newdata")
	z <- .Fortran("orth", x, Z = matrix(0, n, degree + 2), as.integer(n), as.integer(degree),
		coefs$alpha, as.double(coefs$norm2))
	value <- z$Z[, seq(3, length = degree), drop = F]
	dimnames(value) <- list(NULL, as.character(seq(length = degree)))
	value
}

# min |x b - y| over b >= 0: the coefficients, the residuals, the dual
# vector and the variables in the positive set.
nnls.fit <- function(x, y, wt = NULL, tol = c(1e-12, 1e-10))
{
	x <- .numlib.matrix(x)
	m <- nrow(x)
	n <- ncol(x)
	y <- as.double(y)
	y <- y + 0
	if(length(y) != m) stop("y must have one value per row of x")
	w <- double(max(m, 3 * n))
	if(length(wt)) {
		if(length(wt) != m) stop("wt must have one value per row of x")
		w[seq(length = m)] <- sqrt(as.double(wt))
	}
	z <- .Fortran("nnls", as.integer(m), as.integer(n), x, as.integer(m), y,
		matrix(0, m, n), as.integer(m), double(n), x = double(n), r = double(m),
		w = w, as.integer(length(w)), integer(n), index = integer(n),
		tol = as.double(tol), info = integer(1))
	if(z$info == 3) warning("the non-negative fit did not converge")
	else if(z$info != 0) warning(paste("the non-negative fit stopped with code", z$info))
	coef <- z$x
	names(coef) <- dimnames(x)[[2]]
	active <- z$index[coef[z$index] > 0]
	list(coefficients = coef, residuals = z$r, dual = z$w[seq(length = n)],
		positive = sort(active), info = z$info, rcond = z$tol)
}
