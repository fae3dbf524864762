# Stepwise and all-subsets regression over the compiled searches:
# stepwise, with the exhaustive, forward, backward and Efroymson methods,
# and leaps, the best subsets of every size by Mallows' Cp, adjusted or
# plain R^2.  Both check their data here and size the work and output
# arrays themselves: the compiled entry is never handed an array from the
# caller.

# One search: the checked data, the method's number (1 exhaustive, 2
# forward, 3 backward, 4 Efroymson); the rows it wrote as a list of rss,
# the compiled size column, which (a logical matrix) and f.
.subset.search <- function(x, y, wt, intercept, tolerance, method, size.max, nbest, f.crit)
{
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x)) x <- matrix(x, ncol = 1, dimnames = list(NULL, deparse(substitute(x))))
	# is.numeric is false for a matrix: the mode says whether it holds numbers.
	if(mode(x) != "numeric") stop("x must be a numeric matrix")
	n <- nrow(x)
	m <- ncol(x)
	if(n < 1 || m < 1) stop("x has no rows or no columns")
	if(mode(y) != "numeric") stop("y must be numeric")
	if(length(y) != n) stop(paste("y has length", length(y), "but x has", n, "rows"))
	if(is.null(wt)) wt <- rep(1, n)
	if(length(wt) != n) stop(paste("wt has length", length(wt), "but x has", n, "rows"))
	if(any(is.na(x)) || any(is.na(y)) || any(is.na(wt))) stop("missing values in x, y or wt")
	if(any(!is.finite(x)) || any(!is.finite(y)) || any(!is.finite(wt)))
		stop("infinite values in x, y or wt")
	if(any(wt < 0)) stop("negative weights not allowed")
	intercept <- as.logical(intercept)[1]
	# A response with nothing to explain would be fitted to its rounding.
	yw <- y[wt > 0]
	if(!length(yw) || all(yw == (if(intercept) yw[1] else 0)))
		stop(if(intercept) "y is constant: there is nothing for the variables to explain"
			else "y is zero: there is nothing for the variables to explain")
	np <- m + intercept
	if(method == 1 && m < 2) stop("an exhaustive search needs at least two variables")
	if(method != 1 && n <= np)
		stop(paste("need more observations (", n, ") than columns (", np, ") for the F statistics", sep = ""))
	size.max <- as.integer(size.max)[1]
	if(is.na(size.max) || size.max < 1 || size.max > m)
		stop(paste("size.max must lie between 1 and", m))
	nbest <- as.integer(nbest)[1]
	if(is.na(nbest) || nbest < 1) stop("nbest must be a positive integer")
	tolerance <- as.double(tolerance)[1]
	if(is.na(tolerance) || tolerance <= 0) stop("tolerance must be positive")
	f.crit <- rep(as.double(f.crit), length = 2)
	if(method == 4 && (any(is.na(f.crit)) || f.crit[1] <= 0 || f.crit[1] < f.crit[2]))
		stop("f.crit must hold an F-to-enter above 0 and not below the F-to-remove")
	# The work arrays are counted by 32-bit integers in the searches: the
	# sizes are reckoned in doubles, which do not overflow.
	md <- as.double(m)
	t <- ((md + 1) * (md + 2)) / 2
	rows <- nbest * (md + 1) + 2 * md
	if(3 * t + (nbest + 12) * (md + 2) > 2147483647 || t * nbest + 4 * (md + 1) > 2147483647 ||
		md * rows > 2147483647)
		stop(paste("too many variables (", m, ") or subsets kept (", nbest, ") for the work arrays", sep = ""))
	z <- .Fortran("swallocate", as.double(rbind(t(x), as.double(y))), as.double(wt), as.integer(n),
		as.integer(m), size.max, nbest, as.integer(intercept), eps = tolerance, f.crit[1], f.crit[2],
		as.integer(method), 0:0,
		double(3 * t + 9 * (m + 2) + nbest * (m + 2) + 3 * (m + 1)),
		integer(t * nbest + 4 * (m + 1)), rss = double(rows), which = integer(m * rows),
		size = integer(rows), f = double(rows), ier = 0:0)
	ier <- z$ier
	if(ier == 8001)
		stop("a variable is singular: it is a linear combination of the intercept and other variables")
	if(ier == 9999 || ier == 11999)
		stop("the residual variance became negligible: the variables chosen fit y exactly")
	if(ier == 11998)
		stop("stepwise selection cycled between entering and removing variables until its step record was full")
	if(ier != 0) stop(paste("subset search failed with code", ier))
	k <- sum(z$size != 0)
	if(k == 0) stop("the search found no subsets")
	keep <- seq(length = k)
	names <- dimnames(x)[[2]]
	if(is.null(names)) names <- as.character(seq(length = m))
	which <- matrix(z$which[seq(length = m * k)], k, m, byrow = T) == 1
	dimnames(which) <- list(NULL, names)
	list(rss = z$rss[keep], size = z$size[keep], which = which, f = z$f[keep], names = names)
}

stepwise <- function(x, y, wt = NULL, intercept = T, tolerance = 1e-07, method = "efroymson",
	size.max = ncol(x), nbest = 3, f.crit = c(2, 2), plot = T)
{
	methods <- c("exhaustive", "forward", "backward", "efroymson")
	code <- pmatch(method, methods)
	if(is.na(code)) stop(paste("method must be one of", paste(methods, collapse = ", ")))
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x)) x <- matrix(x, ncol = 1)
	s <- .subset.search(x, y, wt, intercept, tolerance, code, size.max, nbest, f.crit)
	which <- s$which
	if(code == 1) {
		size <- s$size
		f <- rep(NA, length(size))
		dimnames(which)[[1]] <- as.character(size)
	}
	else {
		# The path methods: each row is the model after one step.
		size <- as.vector((which + 0) %*% rep(1, ncol(which)))
		f <- s$f
		dimnames(which)[[1]] <- paste(ifelse(s$size > 0, "+", "-"), s$names[abs(s$size)], sep = "")
	}
	# No plotting functions in the library yet: plot is accepted and unused.
	list(rss = s$rss, size = size, which = which, f.stat = f, method = methods[code])
}

leaps <- function(x, y, wt = NULL, int = T, method = c("Cp", "adjr2", "r2"), nbest = 10, names, df = nrow(x))
{
	method <- match.arg(method)
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x)) x <- matrix(x, ncol = 1)
	if(!missing(names)) {
		if(length(names) != ncol(x)) stop("names must have one entry per column of x")
		dimnames(x) <- list(dimnames(x)[[1]], as.character(names))
	}
	s <- .subset.search(x, y, wt, int, 1e-07, 1, ncol(x), nbest, c(2, 2))
	w <- if(is.null(wt)) rep(1, length(y)) else wt
	ybar <- if(int) sum(w * y) / sum(w) else 0
	tss <- sum(w * (y - ybar)^2)
	p <- s$size + int
	value <- switch(method,
		Cp = {
			full <- min(s$rss[s$size == ncol(x)])
			pfull <- ncol(x) + int
			if(df <= pfull) stop("df must exceed the number of columns of the full model for Cp")
			s2 <- full / (df - pfull)
			if(s2 <= 0) stop("the full model fits y exactly: Cp is not defined")
			s$rss / s2 + 2 * p - df
		},
		r2 = 1 - s$rss / tss,
		adjr2 = {
			if(any(df <= p)) stop("df must exceed the number of columns of every model for adjr2")
			1 - (s$rss / (df - p)) / (tss / (df - int))
		})
	r <- list(value, p, s$names, s$which)
	names(r) <- c(method, "size", "label", "which")
	r
}
