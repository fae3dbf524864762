# merge(x, y, by, by.x, by.y, all, all.x, all.y, sort, suffixes): the data
# frame of the rows of x and y that agree on the key columns (by.x of x,
# by.y of y, by default the columns both have by name), one row for every
# pair of rows with equal keys.  The key columns come first, under x's
# names, then the other columns of x, then those of y; other columns with a
# name on both sides take the suffixes.  all.x (all.y) adds the rows of x
# (y) that match nothing, with NA in the columns of the other side.  With
# sort = T the rows are ordered by the keys (factors by their levels, x's
# then y's new ones), else they follow x's rows, y's unmatched rows last.
# No key columns at all gives every pair of rows.

merge <- function(x, y, by = intersect(names(x), names(y)), by.x = by, by.y = by,
	all = F, all.x = all, all.y = all, sort = T, suffixes = c(".x", ".y"))
{
	if(!is.data.frame(x)) x <- as.data.frame(x)
	if(!is.data.frame(y)) y <- as.data.frame(y)
	by.x <- .merge.columns(x, by.x)
	by.y <- .merge.columns(y, by.y)
	lost <- is.na(match(by.x, names(x)))
	if(any(lost)) stop(paste("by column \"", by.x[lost][1], "\" is not a column of x", sep = ""))
	lost <- is.na(match(by.y, names(y)))
	if(any(lost)) stop(paste("by column \"", by.y[lost][1], "\" is not a column of y", sep = ""))
	if(length(by.x) != length(by.y))
		stop(paste("by.x and by.y name different numbers of columns (", length(by.x), " and ",
			length(by.y), ")", sep = ""))
	if(length(suffixes) != 2 || !is.character(suffixes))
		stop("suffixes must be two character strings")
	nx <- nrow(x)
	ny <- nrow(y)
	# The keys of the rows as texts of value numbers: equal texts, equal keys
	# (numbers compared exactly, NA equal to NA).
	kx <- rep("", nx)
	ky <- rep("", ny)
	for(j in seq(along = by.x)) {
		a <- .merge.values(x[[by.x[j]]])
		b <- .merge.values(y[[by.y[j]]])
		u <- unique(c(a, b))
		kx <- paste(kx, match(a, u))
		ky <- paste(ky, match(b, u))
	}
	# Every pair: each row of x repeated once per row of y in its group,
	# the group's rows of y taken in their order.
	groups <- unique(ky)
	gx <- match(kx, groups)
	gy <- match(ky, groups)
	count <- if(length(groups)) tabulate(gy, length(groups)) else integer(0)
	times <- count[gx]
	times[is.na(times)] <- 0
	xi <- rep(seq(length = nx), times)
	within <- seq(along = xi) - rep(cumsum(times) - times, times)
	first <- cumsum(c(1, count))
	yi <- order(gy)[first[gx[xi]] + within - 1]
	if(all.x) {
		lone <- seq(length = nx)[times == 0]
		xi <- c(xi, lone)
		yi <- c(yi, rep(NA, length(lone)))
	}
	if(all.y) {
		lone <- seq(length = ny)[is.na(match(ky, kx))]
		xi <- c(xi, rep(NA, length(lone)))
		yi <- c(yi, lone)
	}
	# A key column holds x's value, or y's for a row of y alone.
	from <- ifelse(is.na(xi), nx + yi, xi)
	keys <- list()
	for(j in seq(along = by.x))
		keys[[j]] <- .combine.column(x[[by.x[j]]], y[[by.y[j]]])[from]
	o <- if(sort && length(keys)) do.call("order", keys)
		else order(ifelse(is.na(xi), nx + 1, xi))
	xi <- xi[o]
	yi <- yi[o]
	rest.x <- names(x)[is.na(match(names(x), by.x))]
	rest.y <- names(y)[is.na(match(names(y), by.y))]
	columns <- list()
	for(j in seq(along = keys)) columns[[j]] <- keys[[j]][o]
	for(a in rest.x) columns[[length(columns) + 1]] <- x[[a]][xi]
	for(b in rest.y) columns[[length(columns) + 1]] <- y[[b]][yi]
	both <- match(rest.x, rest.y, 0) > 0
	names.x <- rest.x
	names.x[both] <- paste(rest.x[both], suffixes[1], sep = "")
	both <- match(rest.y, c(rest.x, by.x), 0) > 0
	names.y <- rest.y
	names.y[both] <- paste(rest.y[both], suffixes[2], sep = "")
	names(columns) <- c(by.x, names.x, names.y)
	.frame(columns, as.character(seq(along = xi)), "data.frame")
}

# Key columns named, whether given by name, number or logical selection.
.merge.columns <- function(frame, by)
{
	if(is.logical(by)) by <- seq(along = by)[by & !is.na(by)]
	if(mode(by) == "numeric") {
		by <- as.vector(by)
		if(any(is.na(by) | by < 1 | by > length(frame)))
			stop(paste("by column number", by[is.na(by) | by < 1 | by > length(frame)][1],
				"is out of range"))
		by <- names(frame)[by]
	}
	as.character(by)
}

# The values of a key column as match compares them: factors by label.
.merge.values <- function(x)
if(is.factor(x)) .factor.labels(x) else as.vector(x)
