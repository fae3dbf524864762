# Mean, trimmed mean and median.

# Time objects average their instants (or lengths) and stay time objects.
mean <- function(x, trim = 0, na.rm = F)
{
	if(inherits(x, "timeDate") || inherits(x, "timeSpan")) return(.time.mean(x, trim, na.rm))
	.Internal(mean(x, trim, na.rm), "S_mean", T, 0)
}

median <- function(x, na.rm = F)
{
	if(inherits(x, "timeDate") || inherits(x, "timeSpan")) return(.time.median(x, na.rm))
	.Internal(median(x, na.rm), "S_median", T, 0)
}

# The mean of x weighted by w; with na.rm the missing x go with their
# weights.
weighted.mean <- function(x, w, na.rm = F)
{
	if(missing(w)) return(mean(x, na.rm = na.rm))
	x <- as.double(x)
	w <- as.double(w)
	if(length(w) != length(x)) stop("x and w must have the same length")
	if(na.rm) {
		keep <- !is.na(x)
		x <- x[keep]
		w <- w[keep]
	}
	sum(x * w) / sum(w)
}
