# Interpolation and scatterplot smoothing over the classic statistics
# routines.

# The x and y of a function given only x: the components x and y of a
# list, else the values of x against their positions.
.xy.from.one <- function(x)
{
	if(is.list(x) && !is.null(x$x) && !is.null(x$y)) list(x = x$x, y = x$y)
	else list(x = seq(along = x), y = x)
}

# Linear or step interpolation at xout (n equally spaced points over the
# range of x when xout is not given).  Tied x share the mean of their y.
# rule 1 gives NA outside the range of x, 2 the end value, 3 the line
# through the two end points of that side.
approx <- function(x, y, xout, method = "linear", n = 50, rule = 1, f = 0)
{
	if(missing(y)) {
		xy <- .xy.from.one(x)
		x <- xy$x
		y <- xy$y
	}
	x <- as.double(x)
	y <- as.double(y)
	if(length(x) != length(y)) stop("x and y must have the same length")
	ok <- !(is.na(x) | is.na(y))
	kind <- pmatch(method, c("linear", "constant"))
	if(is.na(kind)) stop("method must be \"linear\" or \"constant\"")
	if(length(rule) != 1 || is.na(match(rule, 1:3))) stop("rule must be 1, 2 or 3")
	x <- x[ok]
	y <- y[ok]
	o <- order(x)
	x <- x[o]
	y <- y[o]
	if(length(x) > 1 && any(tied <- x[-1] == x[ - length(x)])) {
		first <- c(T, !tied)
		group <- cumsum(first)
		y <- sapply(split(y, group), mean)
		x <- x[first]
	}
	if(length(x) < 2) stop("approx needs at least two distinct x values")
	if(missing(xout)) xout <- seq(x[1], x[length(x)], length = n)
	xout <- as.double(xout)
	if(kind == 2) {
		f <- as.double(f)
		if(length(f) != 1 || is.na(f) || f < 0 || f > 1) stop("f must be between 0 and 1")
	}
	else f <- -1
	m <- length(xout)
	if(m == 0) return(list(x = xout, y = double(0)))
	keep <- !is.na(xout)
	yout <- rep(NA, m)
	if(any(keep)) {
		z <- .Fortran("approx8", x, y, length(x), xout[keep], sum(keep), as.integer(rule),
			as.double(f), yout = double(sum(keep)), integer(sum(keep)), NAOK = T)
		yout[keep] <- z$yout
	}
	list(x = xout, y = as.double(yout))
}

# The lowess smoother: locally weighted linear fits over the fraction f of
# the points, iter robustness passes, points within delta of the last fit
# interpolated.  Returns the fit at the sorted x.
lowess <- function(x, y, f = 2/3, iter = 3, delta = 0.01 * diff(range(x)))
{
	if(missing(y)) {
		y <- x
		x <- seq(along = y)
	}
	x <- as.double(x)
	y <- as.double(y)
	if(length(x) != length(y)) stop("x and y must have the same length")
	if(any(is.na(x) | is.na(y))) stop("missing values are not allowed")
	n <- length(x)
	if(n == 0) return(list(x = x, y = y))
	o <- order(x)
	x <- x[o]
	y <- y[o]
	f <- as.double(f)
	if(length(f) != 1 || !(f > 0)) stop("f must be positive")
	iter <- as.integer(iter)
	if(length(iter) != 1 || is.na(iter) || iter < 0) stop("iter must be 0 or more")
	z <- .Fortran("lowess8", x, y, n, f, iter, as.double(delta), ys = double(n), double(n),
		double(n))
	list(x = x, y = z$ys)
}

# Classical scaling of dissimilarities d (a square matrix, or the lower
# triangle by columns with the attribute Size, as dist gives): the k
# coordinates of the points from the largest eigenvalues of the doubly
# centred squared dissimilarities.  With add, the smallest constant that
# makes every triple satisfy the triangle inequality is added first.
cmdscale <- function(d, k = 2, eig = F, add = F)
{
	if(is.matrix(d)) {
		n <- nrow(d)
		if(ncol(d) != n) stop("d must be a square matrix or a dissimilarity object")
		x <- d
	}
	else {
		n <- attr(d, "Size")
		if(is.null(n)) stop("d must be a square matrix or a dissimilarity object")
		if(length(d) != n * (n - 1)/2) stop("the length of d does not match its Size")
		x <- matrix(0, n, n)
		x[row(x) > col(x)] <- d
		x <- x + t(x)
	}
	if(any(is.na(x))) stop("missing values are not allowed in d")
	k <- as.integer(k)
	if(length(k) != 1 || is.na(k) || k < 1 || k > n - 1) stop("k must be between 1 and n - 1")
	x <- as.single(x)
	ac <- if(add) .Fortran("addc", x, n, c = single(1))$c else 0
	b <- .Fortran("sclpro", x = x, n, single(n), as.single(ac))$x
	e <- eigen(matrix(as.double(b), n, n), symmetric = T)
	values <- e$values[1:k]
	points <- e$vectors[, 1:k, drop = F] * rep(sqrt(pmax(values, 0)), rep(n, k))
	if(!eig && !add) return(points)
	value <- list(points = points)
	if(eig) value$eig <- values
	if(add) value$ac <- ac
	value
}

# A stem-and-leaf display of x on the standard output.  nl is the number of
# lines aimed at, scale the decimal position (the automatic choice when not
# given); missing values are left out and counted after the display.
stem <- function(x, nl, scale, twodig = F, fence = 2, head = T, depth = F)
{
	x <- as.double(x)
	missing.values <- is.na(x)
	x <- x[!missing.values]
	nl <- if(missing(nl)) 0 else as.integer(nl)
	dp <- if(missing(scale)) 99 else as.integer(scale)
	whole <- length(x) > 0 && all(x == floor(x), na.rm = T)
	# .Fortran takes no empty vector: the routine is given a placeholder and n = 0.
	.Fortran("stems", if(length(x)) as.single(x) else single(1), length(x), 1, nl, as.integer(options()$width), 0,
		as.single(1), F, as.logical(twodig), !head, dp, as.single(fence), whole,
		as.logical(depth))
	if(any(missing.values)) cat("NA's: ", sum(missing.values), "\n", sep = "")
	invisible()
}

# The minimal spanning tree of the rows of x (Euclidean distances): mst[i]
# is the point that point i is joined to (the tree hangs from the last
# point), order the order along the tree and the radial order from the
# centre of its longest path, and with plane the coordinates x and y for
# drawing the tree.
mstree <- function(x, plane = T)
{
	x <- as.matrix(x)
	n <- nrow(x)
	p <- ncol(x)
	if(n < 2) stop("mstree needs at least two points")
	if(any(is.na(x))) stop("missing values are not allowed in x")
	z <- .Fortran("mstree", p, n, as.single(t(x)), single(3 * n), iw = integer(5 * n),
		order = integer(2 * n), plane = single(2 * n))
	value <- list(mst = z$iw[1:(n - 1)], order = matrix(z$order, n, 2))
	if(plane) {
		xy <- matrix(z$plane, 2)
		value$x <- xy[1,  ]
		value$y <- xy[2,  ]
	}
	value
}

# Distances between the rows of x, packed as the lower triangle of the
# distance matrix column by column, with the number of objects as the
# attribute Size.  Missing values are skipped and the sum rescaled; an
# argument the command does not know is an error of the command.
dist <- function(x, metric = "euclidean", ...)
{
	if(is.data.frame(x)) x <- as.matrix(x)
	if(length(x) == 0) {
		# The command takes no empty matrix: it checks the arguments on one
		# point instead, and rows of no variables are at distance 0, or NA
		# for maximum and binary, which need a variable to compare.
		.S(dist(matrix(0, 1, 1), metric, ...))
		n <- if(is.matrix(x)) nrow(x) else 0
		kind <- pmatch(as.character(metric)[1], c("euclidean", "maximum", "manhattan", "binary"))
		d <- as.single(rep(if(kind == 2 || kind == 4) NA else 0, n * (n - 1) / 2))
		attr(d, "Size") <- as.integer(n)
	}
	else d <- .S(dist(x, metric, ...))
	oldClass(d) <- "dist"
	d
}

# A distance object as the lower triangle of its matrix.
print.dist <- function(x, ...)
{
	n <- attr(x, "Size")
	if(n < 2) {
		cat("Distances between", n, "objects: none\n")
		return(invisible(x))
	}
	m <- matrix("", n, n - 1, dimnames = list(1:n, 1:(n - 1)))
	below <- row(m) > col(m)
	m[below] <- format(as.vector(unclass(x)))
	print(m[-1,  , drop = F], quote = F)
	invisible(x)
}

# The square symmetric matrix of the distances, zero on the diagonal.
as.matrix.dist <- function(x, ...)
{
	n <- attr(x, "Size")
	m <- matrix(0, n, n)
	below <- row(m) > col(m)
	m[below] <- as.vector(unclass(x))
	m[cbind(col(m)[below], row(m)[below])] <- as.vector(unclass(x))
	m
}

# Hierarchical clustering of dissimilarities (a dist object or a square
# matrix whose lower triangle counts) or, with sim, of similarities: merge
# has one row per merge (-k the object k, t the cluster of merge t), height
# the level of each merge and order the objects from left to right.
hclust <- function(dist, method = "compact", ..., sim)
{
	# sim comes after ..., so that only its whole name selects it: a third
	# unnamed argument or an abbreviation is the command's error.
	given <- if(missing(sim)) dist else sim
	size <- attr(given, "Size")
	if(!is.null(size) && size < 2) stop("Need at least two objects to cluster")
	if(missing(sim)) .S(hclust(dist, method, ...))
	else if(missing(dist)) .S(hclust(method = method, sim = sim, ...))
	else .S(hclust(dist, method, sim = sim, ...))
}

# The tree's merge matrix and heights, checked.
.merge.tree <- function(tree)
{
	merge <- tree$merge
	n <- length(tree$order)
	if(!is.matrix(merge) || ncol(merge) != 2 || nrow(merge) != n - 1 || length(tree$height) != n - 1)
		stop("tree must be a tree from hclust")
	list(left = as.integer(merge[, 1]), right = as.integer(merge[, 2]), height = as.single(tree$height),
		order = as.integer(tree$order), n = n)
}

# Groups of the objects: the tree cut into k groups, or at the height h.
cutree <- function(tree, k = 0, h = 0)
{
	t <- .merge.tree(tree)
	k <- as.integer(k)
	if(length(k) != 1 || is.na(k) || k < 0 || k > t$n) stop(paste("k must be between 1 and", t$n, "(0: cut at h)"))
	if(k == 0 && (length(h) != 1 || is.na(h))) stop("h must be one number")
	.Fortran("cutree", t$left, t$right, t$height, t$n, k, as.single(h), groups = integer(t$n),
		integer(max(t$n - 1, 1)), single(t$n), integer(1))$groups
}

# The part of the tree that joins the objects which (two or more), or
# below the merge which (one number).
subtree <- function(tree, which)
{
	t <- .merge.tree(tree)
	which <- as.integer(which)
	m <- length(which)
	if(m == 0 || any(is.na(which))) stop("which must give objects or a merge")
	if(m == 1 && (which < 1 || which > t$n - 1)) stop(paste("a merge number must be between 1 and", t$n - 1))
	if(m > 1 && (any(which < 1 | which > t$n) || length(unique(which)) < 2))
		stop(paste("which must name at least two different objects between 1 and", t$n))
	z <- .Fortran("subtre", t$left, t$right, t$height, t$order, t$n, which, m, left = integer(t$n - 1),
		right = integer(t$n - 1), height = single(t$n - 1), order = integer(t$n), nn = integer(1),
		integer(max(t$n, m)), integer(t$n - 1))
	k <- z$nn - 1
	list(merge = cbind(z$left[1:k], z$right[1:k]), height = z$height[1:k], order = z$order[1:z$nn])
}

# The interpolating cubic spline through (x, y) at about n points between
# xmin and xmax: natural (boundary = 0), with the end second derivatives
# tied to their neighbours' (boundary = 1), or periodic.  x alone is a time
# series (or a list with x and y); arguments left out go to the command as
# NULL, which takes its own defaults.
spline <- function(x, y, n = 3 * length(x), periodic = F, boundary = 0, xmin, xmax)
	.S(spline(x, if(missing(y)) NULL else y, if(missing(n)) NULL else n, periodic, boundary,
		if(missing(xmin)) NULL else xmin, if(missing(xmax)) NULL else xmax))
