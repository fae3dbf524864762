# Variance components: varcomp() with random factors marked by
# is.random(f) <- T.  MINQUE(0) is computed from the cross-products of y,
# X and the indicator columns of the random terms (compressed by column),
# with the fixed effects projected out; the fixed effects and predicted
# random effects then come from the generalised least-squares equations
# at the estimated variances.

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
	if(method != "minque0")
		stop(paste("method \"", method, "\" is not available; use \"minque0\"", sep = ""))
	if(missing(formula) || !inherits(formula, "formula") || length(formula) != 3)
		stop("formula must be a two-sided formula")
	if(missing(data) || !is.data.frame(data)) stop("data must be a data frame")
	if(nrow(data) < 1) stop("data has no observations")
	if(!is.list(control)) stop("control must be a list")
	tol <- if(is.null(control$tol)) 1e-12 else as.double(control$tol)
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
	names(variances) <- c(labels[random], "Residuals")
	# Generalised least squares at the estimated variances.
	g <- rep(variances[1:ncomp], ncol)
	V <- Z %*% (g * t(Z)) + diag(variances[m], n)
	Vi <- solve(V)
	XtVi <- t(X) %*% Vi
	covb <- solve(XtVi %*% X)
	beta <- as.vector(covb %*% XtVi %*% y)
	names(beta) <- dimnames(X)[[2]]
	b <- as.vector(g * (t(Z) %*% (Vi %*% (y - X %*% beta))))
	names(b) <- znames
	structure(list(variances = variances, coefficients = beta, var.coef = covb, ranef = b,
		method = method, call = call, sv = mq$sv), class = "varcomp")
}

ranef.varcomp <- function(object, ...) object$ranef
coef.varcomp <- function(object, ...) object$coefficients

print.varcomp <- function(x, ...)
{
	cat("Call:\n")
	print(x$call)
	cat("\nVariance estimates (", x$method, "):\n", sep = "")
	print(x$variances)
	cat("\nFixed effects:\n")
	print(x$coefficients)
	invisible(x)
}
