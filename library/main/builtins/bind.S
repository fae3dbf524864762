# Repetition, binding into matrices and splitting into groups.

rep <- function(x, times = 1, length.out = NULL, each = 1)
{
	n <- length(x)
	if(n == 0) return(x)
	i <- 1:n
	# Counts past the integers are refused here: made integer they would
	# be missing values.
	if(each != 1) {
		.check.length(as.double(n) * each, mode = storage.mode(x))
		i <- .Internal(rep(i, rep(each, n)), "S_rep", T, 0)
	}
	if(length(length.out)) {
		.check.length(as.double(length.out), mode = storage.mode(x))
		if(length.out < 1) return(x[integer(0)])
		i <- .Internal(rep(i, ceiling(length.out/length(i))), "S_rep", T, 0)
		i <- i[1:length.out]
	}
	else {
		if(is.numeric(times) && !any(is.na(times)))
			.check.length(if(length(times) == 1) length(i) * as.double(times) else sum(as.double(times)), mode = storage.mode(x))
		i <- .Internal(rep(i, times), "S_rep", T, 0)
	}
	x[i]
}

# deparse.level goes by name, so that methods for data frames and other
# classes do not take it for one of the objects to bind.
cbind <- function(..., deparse.level = 1)
.Internal(cbind(..., deparse.level = deparse.level), "S_rcbind", T, 1)

rbind <- function(..., deparse.level = 1)
.Internal(rbind(..., deparse.level = deparse.level), "S_rcbind", T, 0)

# The groups of f and the group of each of its values: the levels of f (a
# category or factor), else the sorted distinct values of f.
.group.codes <- function(f)
{
	if(length(levels(f))) {
		groups <- levels(f)
		codes <- as.integer(f)
	}
	else {
		groups <- sort(f[!duplicated(f)])
		codes <- match(f, groups)
	}
	list(codes = as.integer(codes), groups = as.character(groups))
}

# The elements of x by the groups of f: a list named by the groups.
split <- function(x, f)
{
	# A data frame splits by rows: a frame for each group.
	if(is.data.frame(x)) {
		rows <- split(seq(length = nrow(x)), f)
		return(lapply(rows, function(i, x) x[i, , drop = F], x))
	}
	g <- .group.codes(f)
	# f is recycled over x; a longer f, or one that does not fit, is a slip.
	if(length(g$codes) && length(x) %% length(g$codes) != 0)
		warning(paste("length of x (", length(x), ") is not a multiple of the length of f (",
			length(g$codes), ")", sep = ""))
	value <- .Internal(split(x, g$codes, length(g$groups)), "S_split_atomic", T, 0)
	names(value) <- g$groups
	value
}

# The inverse of split: the vector whose elements in group k of f are the
# elements of value[[k]], in order.
unsplit <- function(value, f)
{
	g <- .group.codes(f)
	x <- vector(if(length(value)) mode(value[[1]]) else "logical", length(g$codes))
	if(length(g$groups))
		for(k in 1:length(g$groups))
			if(any(in.k <- !is.na(g$codes) & g$codes == k))
				x[in.k] <- value[[k]]
	x
}
