# Hierarchical log-linear models fitted by iterative proportional fitting:
# the fitted table reproduces every margin of the model, and the fit is
# judged by the likelihood-ratio and Pearson statistics on the model's
# degrees of freedom; with param the terms of the model from the log of the
# fitted table, each summing to zero over every one of its indices.

loglin <- function(table, margin, start, fit = F, eps = 0.1, iter = 20, param = F, print = T)
{
	if(mode(table) != "numeric") stop("table must be numeric")
	if(any(is.na(table))) stop("missing values not allowed in table")
	dims <- dim(table)
	if(is.null(dims)) dims <- length(table)
	nvar <- length(dims)
	if(nvar > 15) stop("table must have at most 15 dimensions")
	if(length(table) == 0) stop("table must not be empty")
	vnames <- names(dimnames(table))
	if(!is.list(margin) || length(margin) == 0) stop("margin must be a non-empty list of margins")
	for(i in seq(along = margin)) {
		m <- margin[[i]]
		if(is.character(m)) {
			k <- match(m, vnames)
			if(any(is.na(k))) stop(paste("margin", i, "names a variable not in the table:", paste(m[is.na(k)], collapse = " ")))
			m <- k
		}
		if(!is.numeric(m) || length(m) == 0 || any(is.na(m)) || any(m != round(m)) || any(m < 1 | m > nvar))
			stop(paste("margin", i, "must give variable numbers between 1 and", nvar))
		if(any(duplicated(m))) stop(paste("margin", i, "repeats a variable"))
		margin[[i]] <- as.integer(m)
	}
	if(missing(start)) start <- rep(-1, length(table))  # the routine starts from ones
	else {
		if(mode(start) != "numeric" || length(start) != length(table)) stop("start must be a numeric table of the same size as table")
		if(any(is.na(start)) || any(start < 0)) stop("start must not hold negative or missing values")
	}
	if(!is.numeric(eps) || length(eps) != 1 || is.na(eps) || eps <= 0) stop("eps must be one positive number")
	if(!is.numeric(iter) || length(iter) != 1 || is.na(iter) || iter < 1) stop("iter must be one positive integer")
	marg <- integer(0)
	for(m in margin) marg <- c(marg, m, 0)
	marg <- c(marg, 0)
	if(length(marg) > 500) stop("margin lists too many variables")
	marg <- c(marg, integer(500 - length(marg)))  # the list's room the routine reads
	z <- .Fortran("loglin8",
		as.double(table),
		as.integer(nvar),
		as.integer(dims),
		as.integer(marg),
		fit = as.double(start),
		as.double(eps),
		as.integer(iter),
		lastdev = double(1),
		nlast = integer(1))
	if(z$nlast > iter) warning(paste("algorithm did not converge in", iter, "iterations"))
	if(print) cat(min(z$nlast, iter), "iterations: deviation", z$lastdev, "\n")
	obs <- as.double(table)
	f <- z$fit
	pos <- obs > 0
	lrt <- 2 * sum(obs[pos] * log(obs[pos] / f[pos]))
	used <- f > 0
	pearson <- sum((obs[used] - f[used])^2 / f[used])
	# The free parameters: every term of the hierarchy (each subset of each
	# margin, the empty one included) once.
	codes <- 0
	for(m in margin) {
		k <- length(m)
		for(b in seq(0, 2^k - 1)) {
			bits <- (b %/% 2^(seq(0, k - 1))) %% 2 == 1
			codes <- c(codes, sum(2^(m[bits] - 1)))
		}
	}
	codes <- unique(codes)
	npar <- 0
	for(code in codes) {
		vars <- seq(1, nvar)[(code %/% 2^(seq(0, nvar - 1))) %% 2 == 1]
		npar <- npar + prod(dims[vars] - 1)
	}
	if(!is.null(vnames)) margin <- lapply(margin, function(m, v) v[m], vnames)
	r <- list(lrt = lrt, pearson = pearson, df = prod(dims) - npar, margin = margin)
	if(fit) r$fit <- if(is.null(dim(table))) f else array(f, dim = dim(table), dimnames = dimnames(table))
	if(param) {
		if(any(f <= 0)) stop("param = T needs a fit without empty cells")
		r$param <- .loglin.param(array(log(f), dims), dims, codes, vnames)
	}
	r
}

# The terms of a hierarchical model from the log of its fitted table: the
# effect of term T is the alternating sum, over the subsets S of T, of the
# means of the log fit over the variables outside S.  codes holds each term
# as the sum of 2^(v - 1) over its variables.
.loglin.param <- function(lf, dims, codes, vnames)
{
	nvar <- length(dims)
	if(is.null(vnames)) vnames <- as.character(seq(1, nvar))
	sizes <- sapply(codes, function(code, nvar) sum((code %/% 2^(seq(0, nvar - 1))) %% 2), nvar)
	codes <- codes[order(sizes, codes)]
	value <- list()
	for(code in codes) {
		vars <- seq(1, nvar)[(code %/% 2^(seq(0, nvar - 1))) %% 2 == 1]
		k <- length(vars)
		if(k == 0) {
			value[["Intercept"]] <- mean(lf)
			next
		}
		d <- dims[vars]
		ncell <- prod(d)
		strides <- cumprod(c(1, d))[seq(1, k)]
		levels <- matrix(0, ncell, k)
		for(i in seq(1, k)) levels[, i] <- ((seq(1, ncell) - 1) %/% strides[i]) %% d[i]
		effect <- rep(0, ncell)
		for(b in seq(0, 2^k - 1)) {
			inside <- (b %/% 2^(seq(0, k - 1))) %% 2 == 1
			sign <- if((k - sum(inside)) %% 2 == 0) 1 else -1
			if(!any(inside)) {
				effect <- effect + sign * mean(lf)
				next
			}
			m <- as.vector(apply(lf, vars[inside], mean))
			sub <- cumprod(c(1, d[inside]))[seq(1, sum(inside))]
			at <- 1 + as.vector(levels[, inside, drop = F] %*% sub)
			effect <- effect + sign * m[at]
		}
		value[[paste(vnames[vars], collapse = ".")]] <- if(k == 1) effect else array(effect, d)
	}
	value
}
