# Vectors made and rearranged: sequences, distinct values, insertion,
# positions of true values, choice by a condition, outer products, lagged
# differences, parallel maxima and minima and ranks.

# From from to to by steps of by, or length values evenly spaced, or along
# the positions of along.  Integer when from and the step are whole numbers
# held as integers.
seq <- function(from = 1, to = 1, by, length, along, ..., length.out)
{
	n <- if(!missing(length.out)) length.out else if(!missing(length)) length
	if(!is.null(n) && n < 0) stop("length must be non-negative")
	if(!is.null(n) && n > 2147483647) stop("length must be at most 2147483647")
	if(!missing(by) && is.null(n) && !missing(to) && by != 0 && (to - from)/by < 0)
		stop("wrong sign in by argument")
	.seq(from, to, if(!missing(by)) by, n, if(!missing(along)) list(along),
		missing(from), missing(to), nargs() == 1 && !missing(from))
}

# The work of seq, where length is the function again; by, n and along are
# NULL when not given (along wrapped in a list).
.seq <- function(from, to, by, n, along, no.from, no.to, alone)
{
	if(length(along)) {
		n <- length(along[[1]])
		return(if(n) 1:n else integer(0))
	}
	if(alone) {
		if(length(from) == 1) return(1:from)
		n <- length(from)
		return(if(n) 1:n else integer(0))
	}
	if(length(n)) {
		n <- as.integer(ceiling(n))
		if(n == 0) return(integer(0))
		if(length(by)) {
			if(no.from && !no.to) from <- to - (n - 1) * by
			return(from + (0:(n - 1)) * by)
		}
		if(no.to) return(from + (0:(n - 1)))
		if(no.from) return(to - ((n - 1):0))
		if(n == 1) return(from)
		return(from + (0:(n - 1)) * ((to - from)/(n - 1)))
	}
	if(is.null(by)) return(from:to)
	if(length(by) != 1 || is.na(by)) stop("by must be one number")
	if(by == 0) {
		if(from == to) return(from)
		stop("by must not be 0 when from and to differ")
	}
	k <- floor((to - from)/by + 1e-10)
	value <- from + (0:k) * by
	if(is.integer(from) && is.integer(by)) as.integer(value) else value
}

# The elements of x without those equal to an earlier one, in order; the
# rows of a data frame.
unique <- function(x, incomparables = F)
if(is.data.frame(x)) x[!duplicated(x, incomparables), , drop = F] else x[!duplicated(x, incomparables)]

# x with values inserted after position after.
append <- function(x, values, after = length(x))
{
	n <- length(x)
	if(after <= 0) c(values, x)
	else if(after >= n) c(x, values)
	else c(x[1:after], values, x[(after + 1):n])
}

# The positions (named by x's names) of the true values of x.
which <- function(x)
{
	if(!is.logical(x)) stop("argument to which must be logical")
	positions <- seq(along = x)
	names(positions) <- names(x)
	positions[x & !is.na(x)]
}

# test with its true elements taken from yes and its false ones from no,
# both repeated to test's length; missing tests stay missing.
ifelse <- function(test, yes, no)
{
	value <- test
	mode(value) <- "logical"
	n <- length(value)
	ok <- !is.na(value)
	take.yes <- value & ok
	take.no <- !value & ok
	if(any(take.yes)) value[take.yes] <- rep(yes, length.out = n)[take.yes]
	if(any(take.no)) value[take.no] <- rep(no, length.out = n)[take.no]
	value
}

# FUN of every pair of an element of X and one of Y: an array of dim
# c(dim(X), dim(Y)), named by their names.
outer <- function(X, Y, FUN = "*", ...)
{
	dX <- dim(X)
	dY <- dim(Y)
	nX <- names(X)
	nY <- names(Y)
	if(is.null(dX)) dX <- length(X)
	if(is.null(dY)) dY <- length(Y)
	if(is.character(FUN)) FUN <- get(FUN)
	.check.length(as.double(length(X)) * length(Y), mode = storage.mode(X))
	value <- FUN(rep(as.vector(X), length.out = length(X) * length(Y)),
		rep(as.vector(Y), each = length(X)), ...)
	if(length(value) != length(X) * length(Y))
		stop("FUN must return a value of the length of its arguments")
	dim(value) <- c(dX, dY)
	if(length(c(dX, dY)) == 2 && (length(nX) || length(nY)))
		dimnames(value) <- list(nX, nY)
	value
}

"%o%" <- function(X, Y)
outer(X, Y)

# Differences of elements lag apart, taken differences times; a matrix by
# its rows.  A series keeps its time base, starting lag x differences
# periods later.
diff <- function(x, lag = 1, differences = 1)
{
	if(lag < 1 || differences < 1) stop("lag and differences must be positive")
	rows <- length(dim(x)) == 2
	p <- tsp(x)
	cl <- oldClass(x)
	if(!is.null(p)) {
		x <- unclass(x)
		tsp(x) <- NULL
	}
	for(k in 1:differences) {
		n <- if(rows) dim(x)[1] else length(x)
		if(n <= lag) return(if(rows) x[integer(0), , drop = F] else x[integer(0)])
		if(rows) x <- x[-(1:lag), , drop = F] - x[1:(n - lag), , drop = F]
		else x <- x[-(1:lag)] - x[1:(n - lag)]
	}
	if(!is.null(p)) {
		tsp(x) <- c(p[1] + (lag * differences)/p[3], p[2], p[3])
		oldClass(x) <- cl
	}
	x
}

# The largest (smallest) of the arguments element by element, the shorter
# ones repeated; missing values win unless na.rm.
pmax <- function(..., na.rm = F)
{
	args <- list(...)
	if(length(args) == 0) stop("no arguments")
	.parallel.extreme(args, na.rm, T)
}

pmin <- function(..., na.rm = F)
{
	args <- list(...)
	if(length(args) == 0) stop("no arguments")
	.parallel.extreme(args, na.rm, F)
}

.parallel.extreme <- function(args, na.rm, largest)
{
	value <- args[[1]]
	if(length(args) > 1) for(i in 2:length(args)) {
		y <- args[[i]]
		n <- max(length(value), length(y))
		if(length(value) < n) value <- rep(value, length.out = n)
		if(length(y) < n) y <- rep(y, length.out = n)
		nay <- is.na(y)
		if(na.rm) {
			nav <- is.na(value)
			value[nav] <- y[nav]
			nay <- nay & !nav
		}
		else value[nay] <- y[nay]
		change <- if(largest) y > value else y < value
		change <- change & !nay & !is.na(change)
		value[change] <- y[change]
	}
	value
}

# The ranks of the values, ties given the mean of their ranks; missing
# values keep NA.
rank <- function(x)
{
	value <- rep(NA, length(x))
	ok <- !is.na(x)
	y <- as.vector(x[ok])
	n <- length(y)
	if(n) {
		o <- sort.list(y)
		sorted <- y[o]
		first <- match(sorted, sorted)
		last <- n + 1 - match(sorted, sorted[n:1])
		r <- numeric(n)
		r[o] <- (first + last)/2
		value[ok] <- r
	}
	names(value) <- names(x)
	value
}

# Run-length encoding: the lengths and values of the runs of equal
# elements (each NA a run of its own), and back again.
rle <- function(x)
{
	if(!any(mode(x) == c("logical", "numeric", "complex", "character")))
		stop("x must be an atomic vector")
	x <- as.vector(x)
	n <- length(x)
	if(n == 0) return(structure(list(lengths = integer(0), values = x), class = "rle"))
	change <- x[-1] != x[-n]
	ends <- c(which(change | is.na(change)), n)
	structure(list(lengths = diff(c(0, ends)), values = x[ends]), class = "rle")
}

inverse.rle <- function(x, ...)
rep(x$values, x$lengths)

print.rle <- function(x, ...)
{
	cat("Run Length Encoding\n")
	cat("  lengths:", x$lengths, "\n")
	cat("  values :", if(is.character(x$values)) paste("\"", x$values, "\"", sep = "")
		else format(x$values), "\n")
	invisible(x)
}
