# Model-based hierarchical clustering: mclust builds the merge tree of a
# covariance model or a linkage, mclass cuts it into classifications.
# The compiled drivers work in single precision; results come back double.

.mclust.methods <- c("S*" = 1, "S" = 2, "shape-fixed" = 1, "shape-fixed equal-volume" = 2, spherical = 3,
	"spherical equal-volume" = 4, "sum of squares" = 4, unconstrained = 5, "equal-covariance" = 6,
	determinant = 6, centroid = 7, "weighted-average" = 8, "group-average" = 9, complete = 10, single = 11)

# The models the compiled driver runs in this release.
.mclust.built <- c(3, 4, 7, 8, 9, 10, 11)

mclust <- function(x, method = "S*", noise = F, scale = rep(1, ncol(x)), shape = c(1, rep(0.2, ncol(x) - 1)),
	workspace, digits)
{
	x <- as.matrix(x)
	if(mode(x) != "numeric") stop("x must be a numeric matrix")
	if(any(is.na(x))) stop("x has missing values: mclust needs complete data")
	if(any(is.infinite(x))) stop("x has infinite values")
	n <- nrow(x)
	p <- ncol(x)
	if(!is.character(method) || length(method) != 1) stop("method must be one character string")
	model <- .mclust.methods[method]
	if(is.na(model)) stop(paste("unknown method \"", method, "\"", sep = ""))
	model <- as.integer(model)
	if(is.na(match(model, .mclust.built))) stop(paste("method \"", method, "\" is not available in this release",
			sep = ""))
	if(n < 3) stop(paste("mclust needs at least 3 observations, not", n))
	noise <- as.logical(noise)
	if(length(noise) != 1 || is.na(noise)) stop("noise must be T or F")
	if(noise && model < 7) stop(paste("the noise form of method \"", method,
			"\" is not available in this release", sep = ""))
	scale <- as.double(scale)
	if(length(scale) != p) stop(paste("scale must have", p, "values"))
	if(any(is.na(scale))) stop("scale has missing values")
	shape <- as.double(shape)
	if(length(shape) != p) stop(paste("shape must have", p, "values"))
	if(missing(digits)) digits <- rep(7, p)
	digits <- as.integer(digits)
	if(length(digits) != p || any(is.na(digits))) stop(paste("digits must have", p, "integer values"))
	# The fixed arrays, the cost triangle with its scratch and the records
	# of at most n/2 clusters formed from two singletons, in doubles so that
	# a large n is caught here rather than wrapping.
	lrec <- if(model >= 7) 2 else 2 * p + 4
	lw <- 4 * n + n * (n - 1) + 3 * p + p * p + (n %/% 2 + 1) * lrec + 1
	if(!missing(workspace)) lw <- max(lw, workspace)
	if(lw <= 0 || lw > 2147483647) stop(paste("mclust cannot allocate a workspace of", format(lw),
			"words for", n, "observations"))
	z <- .Fortran("mclust", as.single(x), n, n, p, digits, scale = as.single(scale), shape = as.single(shape),
		model, as.integer(noise), single(lw), as.integer(lw), ierr = integer(1), size = integer(n - 1),
		merge = integer(2 * (n - 1)), crit = single(n - 1), as.single(0), as.single(1e-30), as.single(1e30),
		integer(1))
	if(z$ierr == 1) stop("workspace too small")
	if(z$ierr == 2) stop("singular values not obtained")
	if(z$ierr != 0) stop("mclust refused its arguments")
	tree <- .Fortran("mtree", n, merge = z$merge, order = integer(n), integer(n))
	value <- list(merge = matrix(tree$merge, n - 1, 2, byrow = T), crit = as.double(z$crit), size = z$size,
		order = tree$order, method = method)
	oldClass(value) <- "mclust"
	value
}

print.mclust <- function(x, ...)
{
	cat("Model-based hierarchical clustering, method", x$method, "\n")
	cat("Merges:\n")
	print(x$merge, ...)
	if(any(x$crit != 0)) {
		cat("Criterion:\n")
		print(x$crit, ...)
	}
	cat("Order:\n")
	print(x$order, ...)
	invisible(x)
}

# The criterion of the partitions into 2 .. 9 clusters, each as its change
# from the single cluster (crit of the stage that leaves that many).
summary.mclust <- function(object, ...)
{
	n <- length(object$order)
	k <- if(n >= 2) 2:min(9, n) else integer(0)
	crit <- object$crit[n - k + 1]
	names(crit) <- k
	value <- list(method = object$method, n = n, crit = crit)
	oldClass(value) <- "summary.mclust"
	value
}

print.summary.mclust <- function(x, ...)
{
	cat("Model-based hierarchical clustering of", x$n, "observations, method", x$method, "\n")
	if(any(x$crit != 0)) {
		cat("Criterion by number of clusters:\n")
		print(x$crit, ...)
	}
	invisible(x)
}

mclass <- function(tree, nclus)
{
	if(is.na(match("mclust", oldClass(tree)))) stop("tree must be the result of mclust")
	n <- length(tree$order)
	nclus <- as.integer(nclus)
	if(length(nclus) == 0 || any(is.na(nclus)) || any(nclus < 1) || any(nclus > n))
		stop(paste("nclus must be between 1 and", n))
	merge <- as.integer(t(tree$merge))
	ord <- order(-nclus)
	value <- matrix(0, n, length(nclus))
	stage <- integer(n - 1)
	label <- integer(n)
	cur <- n
	for(k in ord) {
		z <- .Fortran("mclass", n, nclus[k], nclcur = as.integer(cur), merge, stage = stage, label = label)
		stage <- z$stage
		label <- z$label
		if(nclus[k] == n) label <- 1:n
		cur <- nclus[k]
		value[, k] <- match(label, unique(label))
	}
	dimnames(value) <- list(NULL, nclus)
	if(length(nclus) == 1) value[, 1] else value
}
