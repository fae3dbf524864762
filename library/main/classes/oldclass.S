# Old-style classes: the object without its class, and the test of the
# classes an object's class vector names.

unclass <- function(x)
{
	class(x) <- NULL
	x
}

# Whether x's class vector names any of what; with which, the position in
# it of each of what (0 for none).  Class names are matched by the
# internal routine itself: match asks inherits about dates.
inherits <- function(x, what, which = F)
{
	classes <- oldClass(x)
	if(is.null(classes)) classes <- class(x)
	m <- .Internal(match(what, classes, 0, F), "S_match", T, 0)
	if(which) m else any(m > 0)
}
