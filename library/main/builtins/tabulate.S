# Counting codes, cutting values into intervals, raw vectors from strings,
# case conversion and the application of an expression to the nodes of a
# tree.

tabulate <- function(bin, nbins = max(1, bin))
.Call("s_tabulate", as.integer(bin), as.integer(nbins))

# The interval of breaks each value falls in, as a factor; intervals are
# closed on the right unless right is F, and include.lowest closes the
# first (last) one on the other side too.  A number of breaks cuts the
# range into that many equal intervals, widened a little at both ends so
# that the extremes fall inside.
cut <- function(x, breaks, labels = NULL, include.lowest = F, right = T)
{
	if(length(breaks) == 1) {
		if(is.na(breaks) || breaks < 1) stop("number of intervals must be at least 1")
		r <- range(x, na.rm = T)
		width <- r[2] - r[1]
		if(width == 0) width <- abs(r[1])
		if(width == 0) width <- 1
		breaks <- r[1] + (0:breaks) * ((r[2] - r[1])/breaks)
		breaks[1] <- breaks[1] - width/1000
		breaks[length(breaks)] <- breaks[length(breaks)] + width/1000
		# Three digits, or as many more as make the labels distinct.
		digits <- 3
		ends <- signif(breaks, digits)
		while(any(duplicated(ends)) && digits < 15) {
			digits <- digits + 1
			ends <- signif(breaks, digits)
		}
	}
	else ends <- NULL
	breaks <- sort(as.double(breaks))
	nb <- length(breaks)
	if(nb < 2) stop("need at least two breaks")
	if(is.null(ends)) ends <- breaks
	x <- as.double(x)
	codes <- rep(NA, length(x))
	for(k in 1:(nb - 1)) {
		lo <- breaks[k]
		hi <- breaks[k + 1]
		inside <- if(right) x > lo & x <= hi else x >= lo & x < hi
		if(include.lowest) {
			if(right && k == 1) inside <- inside | x == lo
			if(!right && k == nb - 1) inside <- inside | x == hi
		}
		codes[inside & !is.na(inside)] <- k
	}
	if(length(labels) == 0) {
		lo <- ends[-nb]
		hi <- ends[-1]
		labels <- if(right) paste("(", lo, ",", hi, "]", sep = "")
			else paste("[", lo, ",", hi, ")", sep = "")
	}
	else if(length(labels) != nb - 1) stop("number of labels must equal the number of intervals")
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
