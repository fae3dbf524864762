# Aligning a series observed at positions (numbers or timeDate) to new
# positions: the index of the observation standing for each new position,
# which positions are NA or to be dropped, and interpolation weights.

# how: "NA", "drop", "nearest", "before", "after" or "interp" for positions
# without a match within matchtol (in days for times); error.how: "NA",
# "drop" or "nearest" where the method needs a neighbour that is missing.
timeAlign <- function(x, pos, how = "NA", error.how = "NA", matchtol = 0)
{
	how <- .time.string(how, "how")
	error.how <- .time.string(error.how, "error.how")
	if(!is.numeric(matchtol) || length(matchtol) != 1 || is.na(matchtol) || matchtol < 0)
		stop("argument matchtol must be a number not below 0")
	times <- inherits(x, "timeDate") || inherits(x, "timeSpan")
	if(times != (inherits(pos, "timeDate") || inherits(pos, "timeSpan")))
		stop("arguments x and pos must both be times or both be numbers")
	if(!times) {
		if(!is.numeric(x) || !is.numeric(pos)) stop("arguments x and pos must be numeric or timeDate")
		value <- .Call("num_align", as.double(x), as.double(pos), c(how, error.how), as.double(matchtol))
	}
	else value <- .Call("time_align", x, pos, c(how, error.how), as.double(matchtol))
	names(value) <- if(how == "interp") c("na", "drop", "weight.after", "after", "weight.before", "before")
		else c("na", "drop", "index")
	value
}
