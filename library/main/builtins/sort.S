# Ordering and sorting.  Missing values are set aside before ordering and
# placed by na.last: at the end (T), at the start (F), or dropped (NA).

sort.list <- function(x, partial = integer(0))
.Internal(sort.list(x, partial), "S_sort_list", T, 0)

# The ordering permutation of the first key, ties broken by the later keys;
# equal rows keep their order.  While the permutation is still 1:n it is
# not made (o is NULL), and keys without missing values are ordered whole:
# ordering one long vector then takes no copies of it or of the indices.
order <- function(..., na.last = T)
{
	keys <- list(...)
	if(length(keys) == 0) return(integer(0))
	n <- length(keys[[1]])
	o <- NULL
	any.missing <- F
	for(k in length(keys):1) {
		y <- keys[[k]]
		if(.time.is(y)) y <- .time.ms(y)
		if(length(y) != n) stop("argument lengths differ")
		if(!is.null(o)) y <- y[o]
		ok <- !is.na(y)
		if(all(ok)) {
			ok <- NULL
			first <- sort.list(as.vector(y))
			o <- if(is.null(o)) first else o[first]
		}
		else {
			any.missing <- T
			if(is.null(o)) o <- 1:n
			first <- o[ok][sort.list(as.vector(y[ok]))]
			o <- c(first, o[!ok])
		}
	}
	if(!any.missing) return(o)
	missing <- rep(F, n)
	for(k in 1:length(keys)) missing <- missing | is.na(keys[[k]])
	if(is.na(na.last)) o <- o[!missing[o]]
	else if(!na.last) o <- c(o[missing[o]], o[!missing[o]])
	o
}

sort <- function(x, partial = NULL, na.last = NA)
{
	# Time objects order by their instants, not by their .Data lists.
	if(inherits(x, "timeDate") || inherits(x, "timeSpan")) return(.time.sort(x, na.last))
	ok <- !is.na(x)
	# Without missing values x is taken whole: no copy of millions of values.
	y <- if(all(ok)) x else x[ok]
	if(length(partial)) {
		y <- y[sort.list(as.vector(y), as.integer(partial))]
	}
	else if(is.numeric(y) && is.null(names(y))) y <- .Internal(sort(as.vector(y)), "S_sort_psl", T, 0)
	else y <- y[sort.list(as.vector(y))]
	if(is.na(na.last)) y
	else if(na.last) c(y, x[!ok])
	else c(x[!ok], y)
}
