# Counting codes, cutting values into intervals, raw vectors from strings,
# case conversion and the application of an expression to the nodes of a
# tree.

tabulate <- function(bin, nbins = max(1, bin))
.Call("s_tabulate", as.integer(bin), as.integer(nbins))

# The interval of breaks each value falls in, as a category; intervals are
# closed on the right unless right is F.
cut <- function(x, breaks, labels = NULL, include.lowest = F, right = T)
{
	if(length(breaks) == 1) {
		r <- range(x, na.rm = T)
		breaks <- r[1] + (0:breaks) * ((r[2] - r[1])/breaks)
	}
	breaks <- sort(as.double(breaks))
	nb <- length(breaks)
	if(nb < 2) stop("need at least two breaks")
	codes <- .C("S_binning3", x = as.double(x), length(x), breaks, nb,
		as.integer(include.lowest), as.integer(!right))$x
	if(length(labels) == 0) {
		lo <- breaks[-nb]
		hi <- breaks[-1]
		labels <- if(right) paste("(", lo, ",", hi, "]", sep = "")
			else paste("[", lo, ",", hi, ")", sep = "")
	}
	value <- as.integer(codes)
	attr(value, "levels") <- as.character(labels)
	class(value) <- "factor"
	value
}

rawFromAscii <- function(x)
.Call("s_to_raw", as.character(x), 1)

rawFromHex <- function(x)
.Call("s_to_raw", as.character(x), 2)

tolower <- function(x)
.Call("s_case_convert", x, 0)

toupper <- function(x)
.Call("s_case_convert", x, 1)

# expr is evaluated with name bound to each node of the classes; collected
# into a list of the tree's shape, or, with replace, put in the nodes' place.
treeApply <- function(x, expr, classes, name = ".x", replace = F, default = NULL)
.Call("s_tree_apply", x, substitute(expr), as.character(classes), name, replace, default)
