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

# The elements the loop walks: X itself when the engine walks it as it is
# (a plain list, or a plain logical, integer or double vector), else as.list(X).
.apply.elements <- function(X)
	if(.Call("s_apply_walks", X)) X else as.list(X)

# A list of FUN of each element of X, named as X is.
lapply <- function(X, FUN, ...)
{
	FUN <- .apply.fun(FUN)
	# The engine's loop binds .x to each element here and evaluates the call.
	value <- .Call("s_apply_values", .apply.elements(X), Quote(FUN(.x, ...)), ".x", F)
	names(value) <- names(X)
	value
}

# lapply, then, with simplify, the values put together when every one has
# the same length: a vector when that length is 1, a matrix with a column
# for each element of X when it is more.  Names come from names(X) or, for
# a character X without names, from X itself.  The loop itself gives the
# vector when every value is a plain scalar of one mode.
sapply <- function(X, FUN, ..., simplify = T, USE.NAMES = T)
{
	FUN <- .apply.fun(FUN)
	value <- .Call("s_apply_values", .apply.elements(X), Quote(FUN(.x, ...)), ".x", simplify)
	names(value) <- names(X)
	if(USE.NAMES && mode(X) == "character" && is.null(names(value)))
		names(value) <- X
	if(simplify && is.list(value) && length(value)) .simplify.values(value) else value
}

# The lengths of the values of a list, or NULL when one is neither a vector
# nor a list (a function or a call, say).
.value.lengths <- function(value)
{
	lengths <- .Call("s_list_lengths", value)
	if(any(is.na(lengths))) NULL else lengths
}

# The list of values as a vector or matrix when their lengths agree, and
# when each is a vector or a list; else the list itself.
.simplify.values <- function(value)
{
	n <- length(value)
	lengths <- .value.lengths(value)
	if(is.null(lengths))
		return(value)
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
	lengths <- .value.lengths(found)
	single <- !is.null(lengths) && all(lengths == 1) && !any(unlist(lapply(found, is.list)))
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
	if(n && any(n %% lengths != 0))
		warning(paste("the lengths of the arguments (", paste(lengths, collapse = ", "),
			") do not recycle: the longest is not a multiple of the others", sep = ""))
	value <- lapply(if(n) 1:n else integer(0), .mapply.one, FUN, args, lengths, MoreArgs)
	first <- if(length(args)) args[[1]] else NULL
	if(length(names(first))) names(value) <- names(first)
	else if(mode(first) == "character") names(value) <- first
	if(SIMPLIFY && n) .simplify.values(value) else value
}

# The i-th call of mapply: FUN of the i-th elements of args, recycled.
.mapply.one <- function(i, FUN, args, lengths, MoreArgs)
{
	call.args <- vector("list", length(args))
	names(call.args) <- names(args)
	for(j in 1:length(args))
		call.args[j] <- list(args[[j]][[(i - 1) %% lengths[j] + 1]])
	fc <- c(list(FUN), call.args, MoreArgs)
	mode(fc) <- "call"
	eval(fc)
}

# FUN of each row (MARGIN 1), column (MARGIN 2) or cell of the extents in
# MARGIN of the array X.  Values of one element each make a vector (an
# array over several extents); values of one common longer length make the
# columns of a matrix (the first extent of an array); else a list.
apply <- function(X, MARGIN, FUN, ...)
{
	FUN <- .apply.fun(FUN)
	if(is.data.frame(X)) X <- as.matrix(X)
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
	piece.names <- if(length(piece.labels)) piece.labels[[1]] else NULL
	# No cells: FUN is not called, and the value is an empty number vector.
	if(n == 0) {
		value <- numeric(0)
		if(length(MARGIN) > 1) dim(value) <- d[MARGIN]
		return(value)
	}
	value <- {
		pieces <- .Internal(split(as.vector(X), rep(1:n, each = size), n), "S_split_atomic", T, 0)
		call <- if(length(piece.dim) && length(piece.labels))
				Quote({ dim(.x) <- piece.dim; dimnames(.x) <- piece.labels; FUN(.x, ...) })
			else if(length(piece.dim)) Quote({ dim(.x) <- piece.dim; FUN(.x, ...) })
			else if(length(piece.names)) Quote({ names(.x) <- piece.names; FUN(.x, ...) })
			else Quote(FUN(.x, ...))
		.Call("s_list_apply", pieces, call, ".x")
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
	if(is.data.frame(x)) x <- as.matrix(x)
	d <- dim(x)
	if(!length(MARGIN) || any(is.na(MARGIN)) || any(MARGIN < 1 | MARGIN > length(d)))
		stop("MARGIN does not name extents of x")
	cells <- prod(d[MARGIN])
	ns <- length(STATS)
	if(ns && cells && max(ns, cells) %% min(ns, cells) != 0)
		warning(paste("length of STATS (", ns, ") does not recycle over the ", cells,
			" cells of MARGIN: the longer is not a multiple of the shorter", sep = ""))
	inner <- (1:length(d))[-MARGIN]
	spread <- array(STATS, c(d[MARGIN], d[inner]))
	FUN(x, aperm(spread, order(c(MARGIN, inner))), ...)
}
