# Subsets of x whose sums come closest to a target: a logical matrix with
# one column per subset found (TRUE marks the members), the closest first.

napsack <- function(x, target, best = 10)
{
	if(mode(x) != "numeric" || length(x) == 0) stop("x must be a non-empty numeric vector")
	if(any(is.na(x)) || any(abs(x) == Inf)) stop("x must not hold missing or infinite values")
	if(length(x) > 58) stop("x may have at most 58 values")
	if(mode(target) != "numeric" || length(target) != 1 || is.na(target) || abs(target) == Inf)
		stop("target must be one finite number")
	if(!is.numeric(best) || length(best) != 1 || is.na(best) || best < 1) stop("best must be one positive integer")
	n <- length(x)
	k <- as.integer(best)
	z <- .Fortran("napsak",
		as.single(x),
		as.integer(n),
		as.single(target),
		k,
		dist = single(k),
		codes = integer(2 * k),
		nfound = integer(1),
		which = logical(n * k))
	found <- z$nfound
	# With fewer subsets than asked for the routine leaves the distances in
	# its last slots, unsorted; the columns follow those slots in order.
	d <- z$dist[seq(k - found + 1, k)]
	# The routine marks members with its own true (-1), not with S's.
	w <- matrix(as.integer(z$which[seq(1, n * found)]) != 0, n, found)
	w[, order(d), drop = F]
}
