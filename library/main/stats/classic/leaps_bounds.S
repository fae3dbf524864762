# All-subsets regression by leaps and bounds in single precision: for each
# number of variables the nbest subsets of the columns of x best by
# Mallows' Cp, R-squared or adjusted R-squared (both in percent), without
# fitting every subset.  With int = T the data are centred (the intercept
# is in every model and counted in size); wt gives case weights.  leaps
# itself is the exhaustive search in double precision; this is the front
# of the compiled leaps and bounds, for problems of many variables.

.leaps.bounds <- function(x, y, wt, int = T, method = "Cp", nbest = 10, names, df = nrow(x))
{
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x)) stop("x must be a matrix of the candidate variables")
	if(mode(x) != "numeric" || mode(y) != "numeric") stop("x and y must be numeric")
	y <- as.vector(y)
	n <- nrow(x)
	m <- ncol(x)
	if(length(y) != n) stop("x and y must have the same number of observations")
	if(any(is.na(x)) || any(is.na(y))) stop("missing values not allowed in x or y")
	if(any(abs(x) == Inf) || any(abs(y) == Inf)) stop("infinite values not allowed in x or y")
	if(m < 3) stop(".leaps.bounds needs at least 3 candidate variables")
	if(m > 31) stop(".leaps.bounds takes at most 31 candidate variables")
	code <- pmatch(method, c("r2", "adjr2", "Cp"))
	if(is.na(code)) stop("method must be \"Cp\", \"r2\" or \"adjr2\"")
	if(!is.numeric(nbest) || length(nbest) != 1 || is.na(nbest) || nbest < 1) stop("nbest must be a positive number")
	if(!is.logical(int) || length(int) != 1 || is.na(int)) stop("int must be T or F")
	if(missing(wt)) wt <- rep(1, n)
	else if(length(wt) != n || any(is.na(wt)) || any(wt < 0)) stop("wt must hold one non-negative weight per observation")
	if(missing(names)) {
		names <- dimnames(x)[[2]]
		if(is.null(names)) names <- as.character(seq(m))
	}
	else if(length(names) != m) stop("names must give one name per column of x")
	if(!is.numeric(df) || length(df) != 1 || is.na(df)) stop("df must be a number")
	z <- cbind(x, y)
	if(int) {
		centre <- apply(z * wt, 2, sum)/sum(wt)
		z <- z - rep(centre, rep(n, m + 1))
	}
	cp <- t(z * wt) %*% z
	d <- df - int
	if(d <= m) stop("df must exceed the number of candidate variables (and the intercept)")
	ld <- m + 1
	nbest <- as.integer(nbest)
	r <- .Fortran("leaps", as.single(cp), as.integer(m), as.integer(ld), as.integer(d), as.integer(code),
		nbest, as.single(1e-7), labels = integer(nbest * m), crit = single(nbest * m),
		sizes = integer(nbest * m), count = as.integer(-1),
		single((m + 1) * (m + 2)/2 + 3 * ld + 2 * ((m + 1) * (m + 2) * (m + 3)/6) + (nbest + 1) * (m + 1)),
		integer(4 * ld * ld + 8 * ld + (nbest + 1) * ld))
	if(r$count < 0) {
		gone <- r$labels[r$labels > 0]
		stop(paste(".leaps.bounds: fewer than 3 variables are left once the linearly dependent ones are deleted:",
			paste(names[sort(gone)], collapse = ", ")))
	}
	k <- seq(length = r$count)
	labels <- r$labels[k]
	labels <- ifelse(labels < 0, labels + 2^32, labels)
	which <- matrix(F, r$count, m, dimnames = list(NULL, names))
	for(j in 1:m) which[, j] <- (labels %/% 2^(m - j)) %% 2 == 1
	value <- list(which = which, label = names, size = r$sizes[k] + int)
	value[[c("r2", "adjr2", "Cp")[code]]] <- as.double(r$crit[k])
	value
}
