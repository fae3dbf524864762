# sprintf(fmt, ...): the C formats of fmt (%d %i %o %x %X %f %e %E %g %G %s
# and %%, with flags, width and precision, either given as *) applied
# element by element to the arguments, all recycled to the longest; one text
# per element.  Integers and whole doubles take the integer conversions,
# numbers the floating ones, anything %s; NA prints as "NA".

sprintf <- function(fmt, ...)
{
	args <- list(...)
	for(i in seq(along = args))
		if(is.factor(args[[i]])) args[[i]] <- .factor.labels(args[[i]])
	.Call("s_sprintf", as.character(fmt), lapply(args, as.vector))
}
