# Matrices and arrays: making them, their extents, transposing and
# permuting, row and column numbers, and diagonals.

# The data fill the matrix by columns (by rows with byrow), recycled; a
# length that does not fit the matrix gets the replacement warning.
matrix <- function(data = NA, nrow = 1, ncol = 1, byrow = F, dimnames = NULL)
{
	data <- as.vector(data)
	n <- length(data)
	if(missing(nrow) && !missing(ncol))
		nrow <- ceiling(n/ncol)
	else if(missing(ncol) && !missing(nrow))
		ncol <- ceiling(n/nrow)
	else if(missing(nrow) && missing(ncol))
		nrow <- n
	nrow <- as.integer(nrow)
	ncol <- as.integer(ncol)
	if(length(nrow) != 1 || is.na(nrow) || nrow < 0)
		stop("invalid nrow")
	if(length(ncol) != 1 || is.na(ncol) || ncol < 0)
		stop("invalid ncol")
	# Empty data fill with NA of their own mode (NULL: logical).
	kind <- if(mode(data) != "NULL") mode(data) else "logical"
	# In doubles: the integer product of large extents would be NA.
	.check.length(as.double(nrow) * ncol, "the matrix", kind)
	value <- vector(kind, nrow * ncol)
	if(!n) {
		if(!is.list(value)) value[] <- NA
	}
	else if(nrow * ncol) {
		if(byrow) {
			dim(value) <- c(ncol, nrow)
			value[] <- data
			value <- t(value)
		}
		else value[] <- data
	}
	dim(value) <- c(nrow, ncol)
	if(length(dimnames))
		dimnames(value) <- dimnames
	value
}

# The data recycled silently to fill the extents.
array <- function(data = NA, dim = length(data), dimnames = NULL)
{
	data <- as.vector(data)
	# In doubles: the integer product of large extents would be NA.
	size <- prod(as.double(dim))
	kind <- if(mode(data) != "NULL") mode(data) else "logical"
	.check.length(size, "the array", kind)
	value <- if(length(data)) rep(data, length.out = size) else vector("logical", size)
	dim(value) <- dim
	if(length(dimnames))
		dimnames(value) <- dimnames
	value
}

nrow <- function(x)
dim(x)[1]

ncol <- function(x)
dim(x)[2]

# As nrow and ncol, a vector counting as a one-column matrix.
NROW <- function(x)
if(length(d <- dim(x))) d[1] else length(x)

NCOL <- function(x)
if(length(d <- dim(x)) > 1) d[2] else 1

# Whether x has two extents (is.matrix) or any (is.array); a data frame's
# extents are not an array's.
is.matrix <- function(x)
length(dim(x)) == 2 && !is.data.frame(x)

is.array <- function(x)
length(dim(x)) > 0 && !is.data.frame(x)

# The labels of the rows and of the columns, and their replacements (NULL
# takes them away).
rownames <- function(x)
dimnames(x)[[1]]

colnames <- function(x)
dimnames(x)[[2]]

"rownames<-" <- function(x, value)
{
	if(is.data.frame(x)) row.names(x) <- value
	else {
		labels <- .extent.names(x, 1, value, "rownames")
		if(is.character(labels)) stop(labels)
		dimnames(x) <- labels
	}
	x
}

"colnames<-" <- function(x, value)
{
	if(is.data.frame(x)) names(x) <- value
	else {
		labels <- .extent.names(x, 2, value, "colnames")
		if(is.character(labels)) stop(labels)
		dimnames(x) <- labels
	}
	x
}

# The dimnames of x with those of extent k replaced by value, or the
# message of what is wrong.
.extent.names <- function(x, k, value, what)
{
	d <- dim(x)
	if(length(d) < k) return(paste("attempt to set ", what, " on an object with less than ", k,
		" dimensions", sep = ""))
	labels <- dimnames(x)
	if(is.null(labels)) labels <- vector("list", length(d))
	if(is.null(value)) labels[k] <- list(NULL)
	else {
		if(length(value) != d[k])
			return(paste("length of ", what, " (", length(value), ") not equal to the extent (",
				d[k], ")", sep = ""))
		labels[[k]] <- as.character(value)
	}
	if(all(sapply(labels, is.null))) NULL else labels
}

# The Kronecker product: the block (i, j) of the value is FUN(X[i, j], Y),
# for arrays of any extents (the shorter dim padded with ones).
kronecker <- function(X, Y, FUN = "*", ...)
{
	dx <- dim(X)
	dy <- dim(Y)
	vectors <- is.null(dx) && is.null(dy)
	if(is.null(dx)) dx <- length(X)
	if(is.null(dy)) dy <- length(Y)
	k <- max(length(dx), length(dy))
	dx <- c(dx, rep(1, k - length(dx)))
	dy <- c(dy, rep(1, k - length(dy)))
	.check.length(as.double(length(X)) * length(Y), mode = storage.mode(X))
	value <- outer(as.vector(X), as.vector(Y), FUN, ...)
	dim(value) <- c(dx, dy)
	# The position of Y's index runs fastest within each extent of the value.
	value <- aperm(value, as.vector(rbind(k + 1:k, 1:k)))
	if(vectors) as.vector(value)
	else {
		dim(value) <- dx * dy
		value
	}
}

# The array with its extents in the order perm: extent k of the value is
# extent perm[k] of a.  The cells are picked by one vector of positions
# built a dimension at a time from the strides of a.
aperm <- function(a, perm = NULL)
{
	d <- dim(a)
	k <- length(d)
	if(k == 0) stop("aperm needs an array")
	if(is.null(perm)) perm <- k:1
	if(length(perm) != k || any(sort(perm) != 1:k))
		stop("perm must be a permutation of the extents")
	stride <- c(1, cumprod(d))[1:k]
	nd <- d[perm]
	size <- prod(d)
	index <- rep(1, size)
	inner <- 1
	for(j in 1:k) {
		steps <- (0:(nd[j] - 1)) * stride[perm[j]]
		index <- index + rep(rep(steps, each = inner), length.out = size)
		inner <- inner * nd[j]
	}
	labels <- dimnames(a)
	value <- as.vector(a)[index]
	dim(value) <- nd
	if(length(labels))
		dimnames(value) <- labels[perm]
	value
}

# A vector is taken as a matrix of one column, so its transpose is a row.
t <- function(x)
{
	if(length(dim(x)) == 0) {
		labels <- names(x)
		x <- as.vector(x)
		dim(x) <- c(length(x), 1)
		if(length(labels)) dimnames(x) <- list(labels, NULL)
	}
	else if(length(dim(x)) != 2)
		stop("argument is not a matrix")
	aperm(x, 2:1)
}

# Matrices of the row and the column number of each cell of x.
row <- function(x)
{
	d <- dim(x)
	if(length(d) != 2) stop("a matrix-like object is required as argument to row")
	value <- rep(seq(length = d[1]), d[2])
	dim(value) <- d
	value
}

col <- function(x)
{
	d <- dim(x)
	if(length(d) != 2) stop("a matrix-like object is required as argument to col")
	value <- rep(seq(length = d[2]), each = d[1])
	dim(value) <- d
	value
}

# The positions of the diagonal cells of a matrix of the extents d.
.diag.index <- function(d)
{
	n <- min(d)
	if(n == 0) integer(0) else (0:(n - 1)) * (d[1] + 1) + 1
}

# The diagonal of a matrix; the identity of order x for a single number;
# else the matrix with the values of x on its diagonal and zeros elsewhere.
diag <- function(x = 1, nrow, ncol)
{
	if(length(dim(x)) == 2)
		return(as.vector(x)[.diag.index(dim(x))])
	identity <- missing(nrow) && missing(ncol) && length(x) == 1 && is.numeric(x)
	nr <- if(identity) as.integer(x) else if(missing(nrow)) length(x) else nrow
	nc <- if(missing(ncol)) nr else ncol
	if(identity) x <- 1
	value <- matrix(if(is.numeric(x)) 0 else vector(mode(x), 1), nr, nc)
	if(length(index <- .diag.index(c(nr, nc))))
		value[index] <- rep(as.vector(x), length.out = length(index))
	value
}

"diag<-" <- function(x, value)
{
	d <- dim(x)
	if(length(d) != 2) stop("only matrix diagonals can be replaced")
	index <- .diag.index(d)
	if(length(value) != 1 && length(value) != length(index))
		stop("replacement diagonal has wrong length")
	x[index] <- value
	x
}
