# Applying a function over the elements of a vector or list (lapply,
# sapply, mapply), over groups of values (tapply) and over the rows,
# columns or cells of an array (apply, sweep).

# FUN may be given as a function or as the name of one.
.apply.fun <- function(FUN)
{
	if(mode(FUN) == "character")
		get(FUN, mode = "function", inherits = T)
	else FUN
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
