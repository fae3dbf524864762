# Deparsing: objects back to S source text.

# The lines of text for expr; short gives one line, cut if need be.
deparse <- function(expr, short = F)
{
	expr <- .classed(expr)
	.Internal(deparse(expr, short), "S_deparse", T, 0)
}

# Writes x as S source on file (standard output when "").
dput <- function(x, file = "")
{
	value <- x
	x <- .classed(x)
	.Internal(dput(x, file), "S_deparse", T, 1)
	invisible(value)
}

# A vector or list with a class attribute (a data frame, a factor), and
# such an object that is a component of a list, as the call of structure()
# that gives it back, class included.
.classed <- function(x)
{
	# A formula and other classed language keep their own form.
	if(!is.element(mode(x), c("logical", "numeric", "integer", "single", "double",
		"complex", "character", "list")))
		return(x)
	cl <- oldClass(x)
	if(length(cl)) x <- unclass(x)
	if(mode(x) == "list")
		for(k in seq(along = x))
			if(length(oldClass(x[[k]]))) x[[k]] <- .classed(x[[k]])
	if(length(cl)) call("structure", x, class = cl) else x
}
