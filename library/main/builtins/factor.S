# Factors: integer codes into a vector of levels, with the class "factor"
# (and "ordered" before it for ordered factors); their print and summary,
# and the tables of counts of one or more factors.

# The codes of x in the levels; values in exclude are no level and give NA
# codes.  labels names the levels in print (one label is numbered).
factor <- function(x = character(0), levels, labels, exclude = NA)
{
	# levels is the argument here: the attribute is read directly.
	if(is.factor(x)) x <- as.character(attr(x, "levels"))[codes(x)]
	if(missing(levels)) levels <- sort(unique(x), na.last = T)
	if(length(exclude)) levels <- levels[is.na(match(levels, exclude))]
	if(any(duplicated(levels))) stop(.repeated.levels(levels, "the levels argument"))
	value <- match(x, levels)
	nl <- length(levels)
	if(missing(labels)) labels <- as.character(levels)
	else {
		labels <- as.character(labels)
		if(length(labels) == 1 && nl > 1)
			labels <- paste(labels, 1:nl, sep = "")
		else if(length(labels) != nl)
			stop(paste("invalid labels argument, length", length(labels),
				"should be", nl))
	}
	if(any(duplicated(labels))) stop(.repeated.levels(labels, "the labels argument"))
	if(length(names(x))) names(value) <- names(x)
	attr(value, "levels") <- labels
	class(value) <- "factor"
	value
}

# The message for levels that repeat a value (two levels with one label
# could not be told apart); what names the argument.
.repeated.levels <- function(levels, what)
paste("duplicated levels in ", what, ": ",
	paste(unique(levels[duplicated(levels)]), collapse = ", "), sep = "")

# A factor whose levels are ordered as given; those of a factor keep their
# order (the ones that occur).
ordered <- function(x, levels, labels, exclude = NA)
{
	value <- if(!missing(levels)) factor(x, levels, exclude = exclude)
		else if(is.factor(x)) factor(x, attr(x, "levels")[sort(unique(codes(x)))], exclude = exclude)
		else factor(x, exclude = exclude)
	if(!missing(labels)) value <- factor(value, labels = labels)
	class(value) <- c("ordered", "factor")
	value
}

is.factor <- function(x)
any(oldClass(x) == "factor")

is.ordered <- function(x)
any(oldClass(x) == "ordered")

as.factor <- function(x)
if(is.factor(x)) x else factor(x)

# A factor as it is, its levels in their order.
as.ordered <- function(x)
{
	if(is.ordered(x)) return(x)
	if(!is.factor(x)) return(ordered(x))
	oldClass(x) <- c("ordered", oldClass(x))
	x
}

nlevels <- function(x)
length(levels(x))

# The integer codes of a factor, or of x made a factor.
codes <- function(x)
{
	if(!is.factor(x)) x <- factor(x)
	value <- as.integer(x)
	if(length(names(x))) names(value) <- names(x)
	value
}

# The labels of the values (the missing string for NA codes), without names.
as.character.factor <- function(x)
{
	labels <- as.character(levels(x))[as.integer(x)]
	labels[is.na(as.integer(x))] <- NA
	labels
}

# The levels of the codes, unquoted, then the levels on a line of their own
# (separated by "<" when ordered).
print.factor <- function(x, ...)
{
	lev <- as.character(levels(x))
	if(length(x) == 0) cat("factor(0)\n")
	else {
		n <- codes(x)
		values <- lev[n]
		values[is.na(n)] <- "NA"
		.Call("s_pratom", values, T, F)
	}
	cat("Levels: ", paste(lev, collapse = if(is.ordered(x)) " < " else " "), "\n", sep = "")
	invisible(x)
}

# The count of each level, and of the missing values when there are some.
summary.factor <- function(object, ...)
{
	n <- codes(object)
	value <- tabulate(n[!is.na(n)], nlevels(object))
	names(value) <- levels(object)
	missing <- sum(is.na(n))
	if(missing) value <- c(value, "NA's" = missing)
	value
}

# Subsets keep the levels and the class; with drop T only the levels that
# occur in the subset remain.
"[.factor" <- function(x, i, drop = F)
{
	value <- unclass(x)
	attr(value, "levels") <- NULL
	if(!missing(i)) value <- value[i]
	lev <- levels(x)
	if(drop) {
		kept <- sort(unique(value[!is.na(value)]))
		value[] <- match(value, kept)
		lev <- lev[kept]
	}
	attr(value, "levels") <- lev
	# Contrasts set on the factor stay with its levels.
	if(!drop && !is.null(attr(x, "contrasts"))) attr(value, "contrasts") <- attr(x, "contrasts")
	class(value) <- oldClass(x)
	value
}

# Values are given as levels; others become NA codes with a warning.
"[<-.factor" <- function(x, i, value)
if(missing(i)) .factor.replace(x, , value, sys.nframe()) else .factor.replace(x, i, value, sys.nframe())

# x[i] <- value of a factor, the warning given in frame: a data frame's
# replacement of a factor column gives its own frame, whose call is the
# user's assignment.
.factor.replace <- function(x, i, value, frame)
{
	lev <- levels(x)
	cl <- oldClass(x)
	if(is.factor(value)) value <- as.character(levels(value))[codes(value)]
	m <- match(value, lev)
	if(any(is.na(m) & !is.na(value)))
		eval(call("warning", "replacement values not among the levels: NAs generated"), local = frame)
	x <- unclass(x)
	if(missing(i)) x[] <- m else x[i] <- m
	attr(x, "levels") <- lev
	class(x) <- cl
	x
}

# New labels for the levels.  Levels given one label are merged into one
# level, as are those a list names: list(x = c("a", "b"), y = "c") makes
# the old levels a and b the level x and c the level y.
"levels<-.factor" <- function(x, value)
{
	old <- levels(x)
	if(is.list(value)) {
		new <- names(value)
		if(is.null(new) || any(is.na(new) | new == ""))
			stop("each element of the list must be named by its new level")
		if(any(duplicated(new))) stop(.repeated.levels(new, "the names of the list"))
		to <- rep(NA, length(old))
		for(k in seq(along = value)) {
			from <- as.character(value[[k]])
			at <- match(from, old)
			if(any(is.na(at)))
				stop(paste("not levels of the factor:", paste(from[is.na(at)], collapse = ", ")))
			if(any(!is.na(to[at])))
				stop(paste("levels given two new levels:", paste(from[!is.na(to[at])], collapse = ", ")))
			to[at] <- k
		}
		if(any(is.na(to)))
			stop(paste("levels given no new level:", paste(old[is.na(to)], collapse = ", ")))
	}
	else {
		value <- as.character(value)
		if(length(value) < length(old) && any(codes(x) > length(value), na.rm = T))
			stop(paste("value has", length(value), "labels for the", length(old), "levels of the factor"))
		new <- value[!is.na(value)]
		# Distinct labels are the levels themselves.
		if(!any(duplicated(new))) {
			attr(x, "levels") <- value
			return(x)
		}
		new <- unique(new)
		to <- match(value, new)
	}
	cl <- oldClass(x)
	x <- unclass(x)
	x[] <- to[x]
	attr(x, "levels") <- new
	attr(x, "contrasts") <- NULL
	oldClass(x) <- cl
	x
}

# Factors compare by their levels; ordered factors also by < and >.
Ops.factor <- function(e1, e2)
{
	ordered <- is.ordered(e1) || (!missing(e2) && is.ordered(e2))
	comparison <- any(.Generic == c("==", "!="))
	if(!comparison && !(ordered && any(.Generic == c("<", ">", "<=", ">="))))
		stop(paste("\"", .Generic, "\" not meaningful for factors", sep = ""))
	if(ordered && !comparison) {
		lev <- if(is.ordered(e1)) levels(e1) else levels(e2)
		e1 <- if(is.factor(e1)) codes(e1) else match(e1, lev)
		e2 <- if(is.factor(e2)) codes(e2) else match(e2, lev)
	}
	else {
		if(is.factor(e1)) e1 <- as.character(levels(e1))[codes(e1)]
		if(is.factor(e2)) e2 <- as.character(levels(e2))[codes(e2)]
	}
	get(.Generic)(e1, e2)
}

# The counts of each combination of the levels of the arguments (factors,
# or vectors taken as factors of their sorted distinct values): an array
# with one dimension per argument, named by the levels, of class "table".
table <- function(..., exclude = c(NA, NaN))
{
	args <- list(...)
	if(length(args) == 1 && is.list(args[[1]])) args <- args[[1]]
	n <- length(args)
	if(n == 0) stop("nothing to tabulate")
	tags <- names(args)
	dims <- integer(n)
	labels <- vector("list", n)
	bin <- 0
	size <- as.double(1)  # the cells of many levels can pass the integers
	for(i in 1:n) {
		a <- args[[i]]
		if(!is.factor(a)) a <- factor(a, exclude = exclude)
		if(i == 1) len <- length(a)
		else if(length(a) != len) stop("all arguments must have the same length")
		dims[i] <- nlevels(a)
		labels[[i]] <- as.character(levels(a))
		bin <- bin + size * (codes(a) - 1)
		size <- size * dims[i]
		.check.length(size, "the table", "integer")
	}
	bin <- bin[!is.na(bin)] + 1
	value <- tabulate(bin, size)
	dim(value) <- dims
	if(length(tags)) names(labels) <- tags
	dimnames(value) <- labels
	class(value) <- "table"
	value
}

# A table of one factor prints as a named vector, others as arrays.
print.table <- function(x, ...)
{
	d <- dim(x)
	if(length(d) == 1) {
		values <- as.vector(unclass(x))
		names(values) <- dimnames(x)[[1]]
		print(values)
	}
	else print(unclass(x))
	invisible(x)
}

# Factors match by their levels' texts.
match.factor <- function(x, table, nomatch = NA, incomparables = F)
{
	if(is.factor(x)) x <- as.character(levels(x))[codes(x)]
	if(is.factor(table)) table <- as.character(levels(table))[codes(table)]
	match(x, table, nomatch, incomparables)
}
