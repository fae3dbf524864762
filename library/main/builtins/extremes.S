# which.max(x) and which.min(x): the first position of the largest or
# smallest value of x, named by x's name there; missing values are passed
# over, and an empty or all-missing x gives integer(0).

which.max <- function(x)
{
	if(!.is.numbers(x)) stop("x must be numeric or logical")
	.which.extreme(x, max)
}

which.min <- function(x)
{
	if(!.is.numbers(x)) stop("x must be numeric or logical")
	.which.extreme(x, min)
}

# Whether x holds numbers or logical values, whatever its attributes.
.is.numbers <- function(x)
match(mode(x), c("numeric", "logical"), 0) > 0

.which.extreme <- function(x, extreme)
{
	positions <- seq(along = x)
	names(positions) <- names(x)
	ok <- !is.na(x)
	if(!any(ok)) return(integer(0))
	positions[ok & x == extreme(x[ok])][1]
}
