# Applying a function over the elements of a vector or list (lapply,
# sapply, mapply), over groups of values (tapply) and over the rows,
# columns or cells of an array (apply, sweep).

# FUN may be given as a function or as the name of one.
.apply.fun <- function(FUN)
{
	if(mode(FUN) == "character")
		FUN <- get(FUN, inherits = T)
	if(mode(FUN) != "function")
		stop("FUN is not a function")
	FUN
}

# A list of FUN of each element of X, named as X is.
lapply <- function(X, FUN, ...)
{
	FUN <- .apply.fun(FUN)
	n <- length(X)
	value <- vector("list", n)
	# value[i] <- list(...) and not value[[i]] <- ..., so that a NULL
	# result is kept as a component instead of deleting one.
	if(n > 0)
		for(i in 1:n) value[i] <- list(FUN(X[[i]], ...))
	names(value) <- names(X)
	value
}

# lapply, then, with simplify, the values put together when every one has
# the same length: a vector when that length is 1, a matrix with a column
# for each element of X when it is more.  Names come from names(X) or, for
# a character X without names, from X itself.
sapply <- function(X, FUN, ..., simplify = T, USE.NAMES = T)
{
	value <- lapply(X, FUN, ...)
	if(USE.NAMES && mode(X) == "character" && is.null(names(value)))
		names(value) <- X
	if(simplify && length(value)) .simplify.values(value) else value
}

# The list of values as a vector or matrix when their lengths agree, and
# when none is itself a list or a language object; else the list itself.
.simplify.values <- function(value)
{
	n <- length(value)
	lengths <- integer(n)
	for(i in 1:n) {
		v <- value[[i]]
		if(!any(mode(v) == c("logical", "numeric", "complex", "character", "raw", "list")))
			return(value)
		lengths[i] <- length(v)
	}
	common <- lengths[1]
	if(any(lengths != common) || common == 0)
		return(value)
	if(common == 1)
		return(unlist(value, recursive = F))
	rows <- names(value[[1]])
	columns <- names(value)
	value <- unlist(value, recursive = F, use.names = F)
	dim(value) <- c(common, n)
	if(length(rows) || length(columns))
		dimnames(value) <- list(rows, columns)
	value
}

# FUN of the values of X in each cell of the factors of INDEX (one factor,
# or a list of them), an array with an extent for each factor and its
# levels as dimnames; a named vector for one factor.  Cells without values
# are NA.  Without FUN, the cell number of each value.  When the values of
# FUN are not all single ones, or simplify is F, the array is a list.
tapply <- function(X, INDEX, FUN = NULL, ..., simplify = T)
{
	if(!is.list(INDEX) || length(levels(INDEX))) INDEX <- list(INDEX)
	extents <- integer(length(INDEX))
	labels <- vector("list", length(INDEX))
	cell <- rep(1, length(X))
	stride <- 1
	for(j in 1:length(INDEX)) {
		if(length(INDEX[[j]]) != length(X))
			stop("arguments must have same length")
		g <- .group.codes(INDEX[[j]])
		extents[j] <- length(g$groups)
		labels[[j]] <- g$groups
		cell <- cell + (g$codes - 1) * stride
		stride <- stride * extents[j]
	}
	if(is.null(FUN)) return(cell)
	cells <- prod(extents)
	used <- sort(cell[!duplicated(cell) & !is.na(cell)])
	groups <- .Internal(split(X, as.integer(match(cell, used)), length(used)), "S_split_atomic", T, 0)
	found <- lapply(groups, FUN, ...)
	single <- T
	for(v in found)
		if(length(v) != 1 || !any(mode(v) == c("logical", "numeric", "complex", "character")))
			single <- F
	if(simplify && single) {
		# match() leaves the cells without values NA.
		value <- unlist(found, use.names = F)[match(1:cells, used)]
		if(is.null(value)) value <- rep(NA, cells)
	}
	else {
		value <- vector("list", cells)
		value[used] <- found
	}
	if(length(INDEX) == 1)
		names(value) <- labels[[1]]
	else {
		dim(value) <- extents
		dimnames(value) <- labels
	}
	value
}

# FUN of the first elements of the arguments in ..., then of the second
# ones and so on, the shorter arguments recycled; MoreArgs, a list, is
# given to every call.  Simplified as sapply does.
mapply <- function(FUN, ..., MoreArgs = NULL, SIMPLIFY = T)
{
	FUN <- .apply.fun(FUN)
	args <- list(...)
	lengths <- integer(length(args))
	if(length(args))
		for(j in 1:length(args)) lengths[j] <- length(args[[j]])
	n <- if(length(args) && all(lengths > 0)) max(lengths) else 0
	value <- vector("list", n)
	if(n > 0)
		for(i in 1:n) {
			call.args <- vector("list", length(args))
			names(call.args) <- names(args)
			for(j in 1:length(args))
				call.args[j] <- list(args[[j]][[(i - 1) %% lengths[j] + 1]])
			fc <- c(list(FUN), call.args, MoreArgs)
			mode(fc) <- "call"
			value[i] <- list(eval(fc))
		}
	first <- args[[1]]
	if(length(names(first))) names(value) <- names(first)
	else if(mode(first) == "character") names(value) <- first
	if(SIMPLIFY && n) .simplify.values(value) else value
}

# FUN of each row (MARGIN 1), column (MARGIN 2) or cell of the extents in
# MARGIN of the array X.  Values of one element each make a vector (an
# array over several extents); values of one common longer length make the
# columns of a matrix (the first extent of an array); else a list.
apply <- function(X, MARGIN, FUN, ...)
{
	FUN <- .apply.fun(FUN)
	d <- dim(X)
	k <- length(d)
	if(k == 0) stop("dim(X) must have a positive length")
	labels <- dimnames(X)
	if(mode(MARGIN) == "character") {
		if(is.null(names(labels))) stop("X has no named dimnames")
		MARGIN <- match(MARGIN, names(labels))
	}
	if(any(is.na(MARGIN)) || any(MARGIN < 1 | MARGIN > k))
		stop("MARGIN does not name extents of X")
	inner <- (1:k)[-MARGIN]
	# The cells of one value lie together once X has the extents of the
	# margin last.
	X <- aperm(X, c(inner, MARGIN))
	size <- prod(d[inner])
	n <- prod(d[MARGIN])
	piece.dim <- if(length(inner) > 1) d[inner] else NULL
	piece.labels <- if(length(labels)) labels[inner] else NULL
	value <- vector("list", n)
	data <- as.vector(X)
	if(n > 0)
		for(i in 1:n) {
			piece <- if(size) data[(i - 1) * size + 1:size] else data[0]
			if(length(piece.dim)) {
				dim(piece) <- piece.dim
				if(length(piece.labels)) dimnames(piece) <- piece.labels
			}
			else if(length(piece.labels) && length(piece.labels[[1]]))
				names(piece) <- piece.labels[[1]]
			value[i] <- list(FUN(piece, ...))
		}
	margin.labels <- if(length(labels)) labels[MARGIN] else NULL
	has.labels <- F
	for(l in margin.labels) if(length(l)) has.labels <- T
	simple <- if(n) .simplify.values(value) else value
	if(is.list(simple)) {
		if(length(MARGIN) == 1 && has.labels) names(simple) <- margin.labels[[1]]
		return(simple)
	}
	if(length(dim(simple))) {
		# A matrix of a column for each cell of the margin.
		rows <- dimnames(simple)
		rows <- if(length(rows)) rows[1] else list(NULL)
		dim(simple) <- c(dim(simple)[1], d[MARGIN])
		if(length(rows[[1]]) || has.labels)
			dimnames(simple) <- c(rows, if(has.labels) margin.labels else vector("list", length(MARGIN)))
	}
	else if(length(MARGIN) > 1) {
		dim(simple) <- d[MARGIN]
		if(has.labels) dimnames(simple) <- margin.labels
	}
	else if(has.labels) names(simple) <- margin.labels[[1]]
	simple
}

# x with each of its rows (MARGIN 1), columns (MARGIN 2) or cells of the
# extents in MARGIN combined by FUN with the matching element of STATS.
sweep <- function(x, MARGIN, STATS, FUN = "-", ...)
{
	FUN <- .apply.fun(FUN)
	d <- dim(x)
	inner <- (1:length(d))[-MARGIN]
	spread <- array(STATS, c(d[MARGIN], d[inner]))
	FUN(x, aperm(spread, order(c(MARGIN, inner))), ...)
}
