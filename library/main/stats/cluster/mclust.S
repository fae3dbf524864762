# Model-based hierarchical clustering: mclust builds the merge tree of a
# covariance model or a linkage, mclass cuts it into classifications,
# mreloc improves a classification under a covariance model.
# The compiled drivers work in single precision; results come back double.

.mclust.methods <- c("S*" = 1, "S" = 2, "shape-fixed" = 1, "shape-fixed equal-volume" = 2, spherical = 3,
	"spherical equal-volume" = 4, "sum of squares" = 4, unconstrained = 5, "equal-covariance" = 6,
	determinant = 6, centroid = 7, "weighted-average" = 8, "group-average" = 9, complete = 10, single = 11)

# The data and the arguments both functions share, prepared (x a matrix,
# the model number, noise, scale and shape as the drivers take them), or
# why they cannot be run; who names the function.
.mclust.arguments <- function(x, method, noise, scale, shape, who)
{
	x <- as.matrix(x)
	noise <- as.logical(noise)
	scale <- as.double(scale)
	shape <- as.double(shape)
	if(mode(x) != "numeric") return("x must be a numeric matrix")
	if(any(is.na(x))) return(paste("x has missing values:", who, "needs complete data"))
	if(any(is.infinite(x))) return("x has infinite values")
	if(!is.character(method) || length(method) != 1) return("method must be one character string")
	model <- .mclust.methods[method]
	if(is.na(model)) return(paste("unknown method \"", method, "\"", sep = ""))
	if(who == "mreloc" && model > 6)
		return(paste("method \"", method, "\" has no relocation: use a covariance model", sep = ""))
	least <- if(model == 6 && who == "mclust") 2 else 3
	if(nrow(x) < least) return(paste(who, "needs at least", least, "observations, not", nrow(x)))
	if(length(noise) != 1 || is.na(noise)) return("noise must be T or F")
	if(noise && model < 7 && any(apply(x, 2, function(v) max(v) == min(v))))
		return("the noise form needs every variable to vary: the noise is uniform over the data's range")
	p <- ncol(x)
	if(length(scale) != p) return(paste("scale must have", p, "values"))
	if(any(is.na(scale))) return("scale has missing values")
	if(length(shape) != p) return(paste("shape must have", p, "values"))
	list(x = x, model = as.integer(model), noise = noise, scale = scale, shape = shape)
}

mclust <- function(x, method = "S*", noise = F, scale = rep(1, ncol(x)), shape = c(1, rep(0.2, ncol(x) - 1)),
	workspace, digits)
{
	a <- .mclust.arguments(x, method, noise, scale, shape, "mclust")
	if(is.character(a)) stop(a)
	x <- a$x
	model <- a$model
	n <- nrow(x)
	p <- ncol(x)
	# The resolution of each variable is its last significant digit at the
	# size of its largest value (3 digits by default), so that it follows
	# the data's scale: a resolution far below the clusters' spread makes
	# every single point look like a tight cluster, and the merges then
	# chain single points onto a few clusters.
	if(missing(digits)) digits <- rep(3, p)
	digits <- as.integer(digits)
	if(length(digits) != p || any(is.na(digits))) stop(paste("digits must have", p, "integer values"))
	big <- apply(abs(x), 2, max)
	decimals <- as.integer(digits - ifelse(big > 0, floor(log10(ifelse(big > 0, big, 1))) + 1, 0))
	# The fixed arrays, the cost triangle with its scratch and the records
	# of at most n/2 clusters formed from two singletons, in doubles so that
	# a large n is caught here rather than wrapping.
	ntri <- (p * (p + 1)) / 2
	lrec <- if(model >= 7) 2 else if(model == 2) 2 * p + 6 else if(model == 6) 2 * (p + ntri) + 4 else 2 * p + 4
	nd <- as.double(n)
	pairs <- if(model == 6) ntri else nd * (nd - 1)
	lw <- 4 * nd + pairs + 4 * p + ntri + p * p + (nd %/% 2 + 1) * lrec + 1
	if(!missing(workspace)) lw <- max(lw, workspace)
	if(lw <= 0 || lw > 2147483647) stop(paste("mclust cannot allocate a workspace of", format(lw),
			"words for", n, "observations"))
	z <- .Fortran("mclust", as.single(x), n, n, p, decimals, scale = as.single(a$scale), shape = as.single(a$shape),
		model, as.integer(a$noise), single(lw), as.integer(lw), ierr = integer(1), size = integer(n - 1),
		merge = integer(2 * (n - 1)), crit = single(n - 1), as.single(0), as.single(1e-30), as.single(1e30),
		integer(1))
	if(z$ierr == 1) stop("workspace too small")
	if(z$ierr == 2) stop("singular values not obtained")
	if(z$ierr != 0) stop("mclust refused its arguments")
	tree <- .Fortran("mtree", n, merge = z$merge, order = integer(n), integer(n))
	value <- list(merge = matrix(tree$merge, n - 1, 2, byrow = T), crit = as.double(z$crit), size = z$size,
		order = tree$order, method = method, noise = a$noise && model < 7)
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
# from the single cluster (crit of the stage that leaves that many), and
# the number of clusters it prefers: the largest change, the single
# cluster counting 0.  A linkage tree has no criterion and no choice.
summary.mclust <- function(object, ...)
{
	n <- length(object$order)
	k <- if(n >= 2) 2:min(9, n) else integer(0)
	crit <- object$crit[n - k + 1]
	names(crit) <- k
	best <- if(any(crit != 0)) c(1, k)[order(-c(0, crit))[1]] else NA
	value <- list(method = object$method, n = n, crit = crit, best = best)
	oldClass(value) <- "summary.mclust"
	value
}

print.summary.mclust <- function(x, ...)
{
	cat("Model-based hierarchical clustering of", x$n, "observations, method", x$method, "\n")
	if(!is.na(x$best)) {
		cat("Criterion by number of clusters:\n")
		print(x$crit, ...)
		cat("Number of clusters the criterion prefers:", x$best, "\n")
	}
	invisible(x)
}

# The classification into nclus clusters (a matrix with a column per
# number when several are given); without nclus, into the number the
# criterion prefers (see summary).  In a tree of the noise form the
# clusters still of one observation are its noise, class 0.
mclass <- function(tree, nclus)
{
	if(is.na(match("mclust", oldClass(tree)))) stop("tree must be the result of mclust")
	n <- length(tree$order)
	if(missing(nclus)) {
		nclus <- summary(tree)$best
		if(is.na(nclus)) stop("nclus is needed: a linkage tree has no criterion to choose by")
	}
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
		# In a tree of the noise form the observations still alone are
		# the noise: class 0.
		if(!is.null(tree$noise) && tree$noise) {
			alone <- is.na(match(label, label[duplicated(label)]))
			label[alone] <- 0
			value[, k] <- match(label, unique(label[!alone]), nomatch = 0)
		}
		else value[, k] <- match(label, unique(label))
	}
	dimnames(value) <- list(NULL, nclus)
	if(length(nclus) == 1) value[, 1] else value
}

# Relocation: random single moves of observations between the groups of a
# classification, each kept when it lowers the model's criterion, until
# maxit proposals, maxit accepted moves or maxit rejections in a row.
mreloc <- function(x, classification, method = "S*", noise = F, scale = rep(1, ncol(x)),
	shape = c(1, rep(0.2, ncol(x) - 1)), maxit = 100 * nrow(x))
{
	a <- .mclust.arguments(x, method, noise, scale, shape, "mreloc")
	if(is.character(a)) stop(a)
	x <- a$x
	model <- a$model
	n <- nrow(x)
	p <- ncol(x)
	if(length(classification) != n) stop(paste("classification must have", n, "values"))
	if(any(is.na(classification))) stop("classification has missing values")
	# Groups are the labels given; numbered labels must use every number up
	# to the largest, and a factor every level.
	if(is.factor(classification)) {
		empty <- levels(classification)[is.na(match(levels(classification), as.character(classification)))]
		classification <- as.character(classification)
	}
	else if(is.numeric(classification) && all(classification == round(classification)) && all(classification >= 1))
		empty <- (1:max(classification))[is.na(match(1:max(classification), classification))]
	else empty <- character(0)
	if(length(empty)) stop(paste("classification has an empty class:", paste(empty, collapse = ", ")))
	labels <- unique(classification)
	codes <- match(classification, labels)
	maxit <- as.integer(maxit)
	if(length(maxit) != 1 || is.na(maxit)) stop("maxit must be one integer")
	digits <- rep(7, p)
	k <- length(labels)
	ntri <- (p * (p + 1)) / 2
	lw <- 6 * k + 2 * as.double(n) + k * p + (if(model == 6) k * ntri else if(model == 2 && a$noise) 2 * k else k) + 5 * p + p * p + 2 * ntri + 1
	if(lw > 2147483647) stop(paste("mreloc cannot allocate a workspace of", format(lw), "words for", n,
			"observations"))
	z <- .Fortran("mreloc", as.single(x), n, n, p, as.integer(digits), as.single(a$scale), as.single(a$shape), model,
		as.integer(a$noise), class = as.integer(codes), maxit, single(lw), as.integer(lw), ierr = integer(1),
		as.single(0), as.single(1e-30), as.single(1e30), integer(1), crit = single(3))
	if(z$ierr == 1) stop("workspace too small")
	if(z$ierr == 2) stop("singular values not obtained")
	# Model 2's noise form ends when its volume estimate falls to the
	# resolution (groups of identical points): the moves made so far stand.
	if(z$ierr == 4)
		warning("the relocation stopped: the groups' volume estimate is not above the data's resolution")
	else if(z$ierr != 0) stop("mreloc refused its arguments")
	# One group has nothing to relocate and no criterion is evaluated.
	list(classification = labels[z$class], crit = if(k == 1 || z$ierr == 4) NA else as.double(z$crit[2]))
}
