# Cluster analysis: dissimilarities (daisy), partitioning around medoids
# (pam, clara), fuzzy clustering (fanny), hierarchies (agnes, diana, mona),
# k-means and ellipsoid hulls, with their print and summary methods.

# ---- Shared helpers ----

# Stops (or warns) in the frame of the nearest caller that is not one of
# these helpers, so that the message names the function the user called.
.cluster.stop <- function(message, how = "stop")
{
	calls <- sys.calls()
	frame <- length(calls) - 1
	while(frame > 2 && substring(as.character(calls[[frame]][[1]])[1], 1, 9) == ".cluster.") frame <- frame - 1
	eval(call(how, message), local = frame)
}

# The number of dissimilarities of n objects, refused when they cannot be
# held in one vector.
.cluster.pairs <- function(n)
{
	pairs <- as.double(n) * (n - 1) / 2
	if(pairs + 1 > 2147483647)
		.cluster.stop(paste("the dissimilarities of", n, "objects need", format(pairs + 1),
			"values, more than one vector can hold"))
	pairs
}

# A vector in the routines' order (2,1), (3,1), (3,2), (4,1) ... with the
# leading zero, from one in the dist layout (lower triangle by columns),
# and back.
.cluster.to.meet <- function(d, n)
	if(n < 2) 0 else .Fortran("meetcols", n, meet = double(.cluster.pairs(n) + 1), as.double(d), 1)$meet

.cluster.from.meet <- function(v, n)
	if(n < 2) numeric(0) else .Fortran("meetcols", n, as.double(v), cols = double(.cluster.pairs(n)), 2)$cols

# The pair (i < j) at position pos of the routines' order.
.cluster.meet.pair <- function(pos)
{
	i <- ceiling((1 + sqrt(1 + 8 * pos)) / 2)
	while((i - 1) * (i - 2) / 2 >= pos) i <- i - 1
	while(i * (i - 1) / 2 < pos) i <- i + 1
	c(pos - (i - 1) * (i - 2) / 2, i)
}

# Stops naming the first pair the routines marked -1 in d (their order,
# leading zero included).
.cluster.no.common <- function(d)
{
	pair <- .cluster.meet.pair(match(-1, d[-1]))
	.cluster.stop(paste("objects", pair[1], "and", pair[2],
		"have no variable in common: their dissimilarity is not defined"))
}

# A data matrix for the routines: data frames by their columns (factors
# by their codes), standardised by the mean absolute deviation when stand
# is true, missing values replaced by a code no value can equal.
.cluster.data <- function(x, stand = F)
{
	if(is.data.frame(x)) {
		labels <- attr(x, "row.names")
		vars <- names(x)
		x <- matrix(unlist(lapply(x, as.double)), length(labels), length(vars),
			dimnames = list(labels, vars))
	}
	else if(!is.matrix(x)) x <- as.matrix(x)
	if(is.na(match(mode(x), c("numeric", "logical")))) .cluster.stop("x must be a numeric matrix or data frame")
	names <- dimnames(x)
	x <- matrix(as.double(x), nrow(x), ncol(x))
	n <- nrow(x)
	p <- ncol(x)
	if(n < 1 || p < 1) .cluster.stop("x has no objects or no variables")
	miss <- is.na(x)
	if(any(is.infinite(x))) .cluster.stop("x has infinite values")
	empty <- seq(length = p)[apply(miss, 2, all)]
	if(length(empty))
		.cluster.stop(paste(if(length(empty) == 1) "variable" else "variables", paste(empty, collapse = ", "),
			"of x", if(length(empty) == 1) "has" else "have", "only missing values"))
	if(stand) for(v in 1:p) {
		keep <- !miss[, v]
		centre <- mean(x[keep, v])
		spread <- mean(abs(x[keep, v] - centre))
		if(is.na(spread) || spread == 0)
			.cluster.stop(paste("variable", v, "has no spread: it cannot be standardized"))
		x[, v] <- (x[, v] - centre) / spread
	}
	code <- if(all(miss)) 2 else 1.1 * max(abs(x[!miss])) + 2
	x[miss] <- code
	list(x = x, n = n, p = p, misval = rep(code, p),
		misflag = ifelse(apply(miss, 2, any), -1, 0), hasmis = any(miss),
		labels = if(length(names)) names[[1]] else NULL)
}

# Dissimilarities given by the user: a "dissimilarity" or "dist" object, a
# square matrix (its lower triangle) or a vector in the dist layout.
.cluster.diss <- function(x)
{
	if(is.matrix(x)) {
		n <- nrow(x)
		if(ncol(x) != n) .cluster.stop("a dissimilarity matrix must be square")
		labels <- dimnames(x)[[1]]
		x <- as.double(x)[(.cluster.col.order(n))]
	}
	else {
		n <- attr(x, "Size")
		labels <- attr(x, "Labels")
		if(is.null(n)) {
			n <- (1 + sqrt(1 + 8 * length(x))) / 2
			if(n != round(n)) .cluster.stop("the length of x is not that of a dissimilarity vector")
		}
		x <- as.double(unclass(x))
	}
	if(length(x) != as.double(n) * (n - 1) / 2) .cluster.stop("x has the wrong length for its Size")
	if(any(miss <- is.na(x))) {
		pair <- .cluster.meet.pair(match(T, .cluster.to.meet(miss, n)[-1] == 1))
		.cluster.stop(paste("the dissimilarity of objects", pair[1], "and", pair[2], "is missing"))
	}
	if(any(x < 0)) .cluster.stop("dissimilarities must not be negative")
	list(d = x, n = n, labels = labels)
}

# Positions in a square n x n matrix (by columns) of the lower triangle by
# columns.
.cluster.col.order <- function(n)
{
	if(n < 2) return(numeric(0))
	cols <- 1:(n - 1)
	j <- rep(cols, n - cols)
	i <- 1:.cluster.pairs(n) - rep((cols - 1) * n - cols * (cols - 1) / 2, n - cols) + j
	(j - 1) * n + i
}

.cluster.metric <- function(metric)
{
	code <- pmatch(metric, c("euclidean", "manhattan"))
	if(length(metric) != 1 || is.na(code)) .cluster.stop("metric must be \"euclidean\" or \"manhattan\"")
	code
}

# The objects of a cluster function: from data or from dissimilarities,
# the latter in the routines' order (with the leading zero when meet).
.cluster.input <- function(x, diss, metric, stand, meet = T)
{
	if(diss) {
		d <- .cluster.diss(x)
		n <- d$n
		v <- if(meet) .cluster.to.meet(d$d, n) else d$d
		list(n = n, p = 1, x = double(n), diss = v, dissin = 1, misval = double(1), misflag = 0,
			metric = 1, labels = d$labels, data = NULL)
	}
	else {
		m <- .cluster.metric(metric)
		dat <- .cluster.data(x, stand)
		n <- dat$n
		len <- .cluster.pairs(n) + meet
		list(n = n, p = dat$p, x = dat$x, diss = double(max(len, 1)), dissin = 0, misval = dat$misval,
			misflag = dat$misflag, metric = m, labels = dat$labels, data = x)
	}
}

.cluster.k <- function(k, low, high, what)
{
	if(length(k) != 1 || is.na(k) || k != round(k) || k < low || k > high)
		.cluster.stop(paste(what, "must be a whole number between", low, "and", high))
	as.integer(k)
}

.cluster.labels <- function(labels, n) if(is.null(labels)) 1:n else labels

# A dissimilarity object from a vector in dist layout.
.cluster.dissimilarity <- function(d, n, metric, labels)
{
	attr(d, "Size") <- n
	attr(d, "Metric") <- metric
	if(!is.null(labels)) attr(d, "Labels") <- labels
	oldClass(d) <- "dissimilarity"
	d
}

# Silhouette information of a partition routine: the widths by cluster.
.cluster.silinfo <- function(silinfo, n, k, avsil, avsilall, labels)
{
	s <- matrix(silinfo, n, 4)
	widths <- s[, 1:3, drop = F]
	dimnames(widths) <- list(.cluster.labels(labels, max(s[, 4]))[s[, 4]], c("cluster", "neighbor", "sil_width"))
	list(widths = widths, clus.avg.widths = avsil[1:k], avg.width = avsilall)
}

# ---- Dissimilarities ----

# Dissimilarities of the rows of x: Euclidean or Manhattan for numeric
# data; Gower's coefficient when some variable is nominal (a factor),
# ordinal (an ordered factor) or named binary in type (asymm, symm), or
# when type names ordratio or logratio variables.  The numeric variables
# of the mixed case enter by their range.
daisy <- function(x, metric = "euclidean", stand = F, type = list())
{
	# A matrix without row names gives no labels: its objects are known by
	# their numbers, not by names made up for the data frame.
	labels <- if(is.data.frame(x)) attr(x, "row.names") else dimnames(as.matrix(x))[[1]]
	if(!is.data.frame(x)) {
		if(!is.matrix(x)) x <- as.matrix(x)
		x <- as.data.frame(x)
	}
	vars <- names(x)
	p <- length(x)
	n <- length(attr(x, "row.names"))
	if(n < 1 || p < 1) stop("x has no objects or no variables")
	.cluster.pairs(n)
	kind <- rep("I", p)
	for(v in 1:p) if(is.factor(x[[v]])) kind[v] <- if(is.ordered(x[[v]])) "O" else "N"
	if(length(type)) {
		known <- c("asymm", "symm", "ordratio", "logratio")
		bad <- is.na(match(names(type), known))
		if(any(bad)) stop(paste("unknown type:", names(type)[bad][1]))
		ordratio <- .cluster.which(type$ordratio, vars)
		logratio <- .cluster.which(type$logratio, vars)
		asymm <- .cluster.which(type$asymm, vars)
		symm <- .cluster.which(type$symm, vars)
		kind[ordratio] <- "T"
		kind[logratio] <- "L"
		kind[asymm] <- "A"
		kind[symm] <- "S"
	}
	mixed <- any(kind != "I")
	m <- matrix(0, n, p)
	for(v in 1:p) {
		col <- x[[v]]
		values <- as.double(col)
		if(kind[v] == "A" || kind[v] == "S") {
			seen <- sort(unique(values[!is.na(values)]))
			if(length(seen) > 2) stop(paste("binary variable", vars[v], "has more than two values"))
			if(!all(seen == 0 | seen == 1)) values <- ifelse(values == max(seen), 1, 0)
		}
		else if(kind[v] == "T") values <- rank(values)
		else if(kind[v] == "L") {
			if(any(values[!is.na(values)] <= 0)) stop(paste("logratio variable", vars[v], "has values that are not positive"))
			values <- log(values)
		}
		m[, v] <- values
	}
	if(mixed) {
		for(v in 1:p) if(!is.na(match(kind[v], c("I", "O", "T", "L")))) {
			r <- range(m[, v], na.rm = T)
			if(all(is.finite(r)) && r[2] > r[1]) m[, v] <- (m[, v] - r[1]) / (r[2] - r[1])
		}
		code <- 1
		metric.name <- "mixed"
	}
	else {
		code <- .cluster.metric(metric)
		metric.name <- c("euclidean", "manhattan")[code]
	}
	dimnames(m) <- list(attr(x, "row.names"), vars)
	dat <- .cluster.data(m, stand && !mixed)
	kinds <- paste(ifelse(kind == "A" | kind == "S" | kind == "N", kind, "I"), collapse = "")
	z <- .Fortran("daisy", n, p, dat$x, dat$misval, dat$misflag, if(mixed) "1" else "2", kinds,
		code, diss = double(.cluster.pairs(n) + 1))$diss
	d <- .cluster.from.meet(z, n)
	if(any(undefined <- d < 0)) {
		d[undefined] <- NA
		warning("some pairs of objects have no variable in common: their dissimilarities are NA")
	}
	.cluster.dissimilarity(d, n, metric.name, if(is.character(labels)) labels else NULL)
}

print.dissimilarity <- function(x, ...)
{
	cat("Dissimilarities :\n")
	print(as.vector(unclass(x)), ...)
	cat("\nMetric : ", attr(x, "Metric"), "\n", sep = "")
	cat("Number of objects : ", attr(x, "Size"), "\n", sep = "")
	invisible(x)
}

summary.dissimilarity <- function(object, ...)
{
	v <- as.vector(unclass(object))
	value <- list(n = length(v), summary = summary(v), metric = attr(object, "Metric"),
		size = attr(object, "Size"), missing = sum(is.na(v)))
	oldClass(value) <- "summary.dissimilarity"
	value
}

print.summary.dissimilarity <- function(x, ...)
{
	cat(x$n, "dissimilarities, summarized :\n")
	print(x$summary, ...)
	cat("Metric : ", x$metric, "\n", sep = "")
	cat("Number of objects : ", x$size, "\n", sep = "")
	if(x$missing > 0) cat("Missing dissimilarities : ", x$missing, "\n", sep = "")
	invisible(x)
}

# The full symmetric matrix of a dissimilarity object.
as.matrix.dissimilarity <- function(x, ...)
{
	n <- attr(x, "Size")
	m <- matrix(0, n, n)
	pos <- .cluster.col.order(n)
	m[pos] <- as.vector(unclass(x))
	m <- m + t(m)
	labels <- .cluster.labels(attr(x, "Labels"), n)
	dimnames(m) <- list(labels, labels)
	m
}

# Between dissimilarity objects and dist objects: the same layout.
as.dist <- function(x)
{
	d <- .cluster.diss(x)
	value <- d$d
	attr(value, "Size") <- d$n
	oldClass(value) <- "dist"
	value
}

as.dissimilarity <- function(x, metric = "unspecified")
{
	d <- .cluster.diss(x)
	.cluster.dissimilarity(d$d, d$n, metric, d$labels)
}

# The variables t names (by name or number) among vars.
.cluster.which <- function(t, vars)
{
	if(is.null(t)) return(integer(0))
	w <- if(is.character(t)) match(t, vars) else t
	if(any(is.na(w)) || any(w < 1 | w > length(vars))) .cluster.stop("type names a variable x does not have")
	w
}

# ---- Partitioning around medoids ----

pam <- function(x, k, diss = F, metric = "euclidean", stand = F)
{
	call <- match.call()
	a <- .cluster.input(x, diss, metric, stand)
	n <- a$n
	k <- .cluster.k(k, 1, n, "k")
	z <- .Fortran("pam", n, a$p, k, a$x, diss = a$diss, dissin = a$dissin, a$misval, a$misflag,
		a$metric, integer(n), integer(n), integer(n), double(n), double(n), avsil = double(n),
		sep = double(k), avsilall = double(1), medoid = integer(k), obj = double(2),
		clu = integer(n), clusinfo = double(k * 5), silinfo = double(n * 4), isol = integer(k))
	if(z$dissin == -1) .cluster.no.common(z$diss)
	labels <- a$labels
	clustering <- z$clu
	if(!is.null(labels)) names(clustering) <- labels
	clusinfo <- matrix(z$clusinfo, k, 5, dimnames = list(NULL,
		c("size", "max_diss", "av_diss", "diameter", "separation")))
	value <- list(medoids = if(diss) .cluster.labels(labels, n)[z$medoid] else {
			d <- if(is.data.frame(x)) as.matrix(x) else as.matrix(x)
			d[z$medoid,  , drop = F]
		}, id.med = z$medoid, clustering = clustering,
		objective = c(build = z$obj[1], swap = z$obj[2]))
	if(k > 1) {
		isolation <- factor(z$isol, levels = 0:2, labels = c("no", "L", "L*"))
		names(isolation) <- 1:k
		value$isolation <- isolation
	}
	else clusinfo[1, 5] <- NA
	value$clusinfo <- clusinfo
	if(k >= 2 && k <= n - 1)
		value$silinfo <- .cluster.silinfo(z$silinfo, n, k, z$avsil, z$avsilall, labels)
	value$call <- call
	oldClass(value) <- c("pam", "partition")
	value
}

print.pam <- function(x, ...)
{
	.cluster.print.medoids(x, ...)
	invisible(x)
}

# Prints the components of x named by headings, each under its heading.
.cluster.show <- function(x, headings, ...)
	for(i in seq(along = headings)) {
		cat(headings[i], "\n", sep = "")
		print(x[[names(headings)[i]]], ...)
	}

# The medoids, the clustering and the objective, as pam and clara print them.
.cluster.print.medoids <- function(x, ...)
	.cluster.show(x, c(medoids = "Medoids:", clustering = "Clustering vector:",
		objective = "Objective function:"), ...)

# The silhouettes of a partition, the widths by cluster.
silhouette <- function(x)
{
	if(is.null(x$silinfo)) stop("no silhouettes: they need between 2 and n - 1 clusters")
	x$silinfo$widths
}

# What summary adds to print for every partition: the cluster statistics
# and the silhouettes.
.cluster.summary.partition <- function(x)
{
	if(!is.null(x$clusinfo)) {
		cat("\nNumerical information per cluster:\n")
		print(x$clusinfo)
	}
	if(!is.null(x$isolation)) {
		cat("\nIsolated clusters:\n L-clusters: ")
		cat(names(x$isolation)[x$isolation == "L"])
		cat("\n L*-clusters: ")
		cat(names(x$isolation)[x$isolation == "L*"])
		cat("\n")
	}
	if(!is.null(x$silinfo)) {
		cat("\nSilhouette plot information:\n")
		print(x$silinfo$widths)
		cat("Average silhouette width per cluster:\n")
		print(x$silinfo$clus.avg.widths)
		cat("Average silhouette width of total data set:\n")
		print(x$silinfo$avg.width)
	}
}

summary.partition <- function(object, ...)
{
	oldClass(object) <- c(paste("summary", oldClass(object)[1], sep = "."), "summary.partition")
	object
}

print.summary.partition <- function(x, ...)
{
	y <- x
	oldClass(y) <- sub("^summary.", "", oldClass(x)[1])
	print(y, ...)
	.cluster.summary.partition(x)
	invisible(x)
}

# ---- Clustering large applications ----

clara <- function(x, k, metric = "euclidean", stand = F, samples = 5, sampsize = 40 + 2 * k)
{
	call <- match.call()
	m <- .cluster.metric(metric)
	dat <- .cluster.data(x, stand)
	n <- dat$n
	p <- dat$p
	k <- .cluster.k(k, 1, n, "k")
	if(missing(sampsize)) sampsize <- min(n, 40 + 2 * k)
	sampsize <- .cluster.k(sampsize, k, n, "sampsize")
	samples <- .cluster.k(samples, 1, 2147483647, "samples")
	if(sampsize < n && min(sampsize, n - sampsize) > 65536 - k)
		stop("sampsize must leave fewer than 65536 - k objects to draw")
	ms <- sampsize
	z <- .Fortran("clara", n, p, k, x = as.double(t(dat$x)), samples, ms,
		diss = double(.cluster.pairs(ms) + 1), as.integer(dat$hasmis), dat$misval, dat$misflag, m,
		integer(ms), integer(ms), sample = integer(ms), integer(k), med = integer(k), double(k),
		double(k), double(k), avd = double(k), maxd = double(k), ratd = double(k), size = integer(k),
		obj = double(1), avsil = double(k), avsilall = double(1), silinfo = double(ms * 4),
		stop = integer(1), double(ms), double(ms), double(ms), integer(ms), integer(ms),
		integer(ms), integer(ms), integer(k), integer(k))
	if(z$stop == 1) stop("every sample left some object with no variable in common with its medoids: no clustering")
	if(z$stop == 2) stop("no sample had all its dissimilarities defined: no clustering")
	labels <- dat$labels
	clustering <- as.integer(z$x[seq(1, n * p, by = p)] + 0.1)
	if(!is.null(labels)) names(clustering) <- labels
	d <- if(is.data.frame(x)) as.matrix(x) else as.matrix(x)
	clusinfo <- matrix(c(z$size, z$maxd, z$avd, if(k > 1) z$ratd else NA), k, 4,
		dimnames = list(NULL, c("size", "max_diss", "av_diss", "isolation")))
	value <- list(sample = .cluster.labels(labels, n)[z$sample], medoids = d[z$med,  , drop = F],
		i.med = z$med, clustering = clustering, objective = z$obj, clusinfo = clusinfo)
	if(k >= 2 && k <= ms - 1)
		value$silinfo <- .cluster.silinfo(z$silinfo, ms, k, z$avsil, z$avsilall, labels)
	value$diss <- .cluster.dissimilarity(.cluster.from.meet(z$diss, ms), ms, c("euclidean", "manhattan")[m],
		if(is.null(labels)) NULL else labels[z$sample])
	value$call <- call
	oldClass(value) <- c("clara", "partition")
	value
}

print.clara <- function(x, ...)
{
	cat("Best sample:\n")
	print(x$sample, ...)
	.cluster.print.medoids(x, ...)
	invisible(x)
}

# ---- Fuzzy clustering ----

fanny <- function(x, k, diss = F, metric = "euclidean", stand = F)
{
	call <- match.call()
	a <- .cluster.input(x, diss, metric, stand, meet = F)
	n <- a$n
	if(n < 3) stop("fanny needs at least 3 objects")
	k <- .cluster.k(k, 2, n - 1, "k")
	if(diss && all(a$diss == 0)) stop("all dissimilarities are 0: there is no fuzzy clustering")
	z <- .Fortran("fanny", n, a$p, k, a$x, diss = a$diss, dissin = a$dissin, a$misval, a$misflag,
		a$metric, integer(n), integer(n), integer(n), double(n), u = double(n * k), double(n * k),
		avsil = double(k), label = integer(k), double(k), double(k), double(n), avsilall = double(1),
		pcoef = double(1), pcoefnorm = double(1), obj = double(2), clu = integer(n),
		silinfo = double(n * 4), as.double(1e-15))
	if(z$dissin == -1) .cluster.no.common(.cluster.to.meet(z$diss, n))
	if(all(z$diss == 0)) stop("all dissimilarities are 0: there is no fuzzy clustering")
	labels <- .cluster.labels(a$labels, n)
	clustering <- z$clu
	if(!is.null(a$labels)) names(clustering) <- a$labels
	value <- list(membership = matrix(z$u, n, k, dimnames = list(labels, 1:k)),
		coeff = structure(c(z$pcoef, z$pcoefnorm), names = c("dunn_coeff", "normalized")),
		clustering = clustering, objective = c(objective = z$obj[2], iterations = z$obj[1]))
	if(z$obj[1] >= 500) warning("fanny did not converge in 500 sweeps")
	used <- length(unique(z$clu))
	if(used >= 2 && used <= n - 1)
		value$silinfo <- .cluster.silinfo(z$silinfo, n, used, z$avsil, z$avsilall, a$labels)
	value$call <- call
	oldClass(value) <- c("fanny", "partition")
	value
}

print.fanny <- function(x, ...)
{
	.cluster.show(x, c(objective = "Objective function and iterations:",
		membership = "Membership coefficients:", coeff = "Coefficients:",
		clustering = "Closest hard clustering:"), ...)
	invisible(x)
}

# ---- Hierarchies ----

.cluster.twins <- function(x, diss, metric, stand, alg, method, call, class)
{
	a <- .cluster.input(x, diss, metric, stand)
	n <- a$n
	if(n < 2) .cluster.stop("a hierarchy needs at least 2 objects")
	len <- length(a$diss)
	z <- .Fortran("twins", n, p = a$p, a$x, diss = a$diss, diss2 = double(len), dissin = a$dissin,
		a$misval, a$misflag, a$metric, alg, method, integer(n), order = integer(n),
		height = double(n), coef = double(1), merge = integer(2 * (n - 1)))
	if(z$dissin == -1) .cluster.no.common(z$diss)
	heights <- z$height[-1]
	coef <- z$coef
	if(all(heights == 0)) {
		coef <- NA
		.cluster.stop("all dissimilarities are 0: the coefficient is not defined", "warning")
	}
	d <- .cluster.from.meet(z$diss2, n)
	value <- list(order = z$order, height = heights, coef = coef,
		merge = matrix(z$merge, n - 1, 2),
		diss = .cluster.dissimilarity(d, n, if(diss) "unspecified" else c("euclidean", "manhattan")[a$metric], a$labels))
	if(!is.null(a$labels)) value$order.lab <- a$labels[z$order]
	names(value)[3] <- if(alg == 2) "dc" else "ac"
	if(alg != 2) value$method <- c("average", "single", "complete", "ward", "weighted")[method]
	value$call <- call
	oldClass(value) <- c(class, "twins")
	value
}

agnes <- function(x, diss = F, metric = "euclidean", stand = F, method = "average")
{
	code <- pmatch(method, c("average", "single", "complete", "ward", "weighted"))
	if(length(method) != 1 || is.na(code))
		stop("method must be \"average\", \"single\", \"complete\", \"ward\" or \"weighted\"")
	.cluster.twins(x, diss, metric, stand, 1, code, match.call(), "agnes")
}

diana <- function(x, diss = F, metric = "euclidean", stand = F)
	.cluster.twins(x, diss, metric, stand, 2, 1, match.call(), "diana")

print.twins <- function(x, ...)
{
	agglomerative <- !is.null(x$ac)
	cat("Merge:\n")
	print(x$merge, ...)
	cat("Order of objects:\n")
	print(if(is.null(x$order.lab)) x$order else x$order.lab, quote = F, ...)
	cat("Height:\n")
	print(x$height, ...)
	if(agglomerative) cat("Agglomerative coefficient:\n") else cat("Divisive coefficient:\n")
	print(if(agglomerative) x$ac else x$dc, ...)
	invisible(x)
}

summary.twins <- function(object, ...)
{
	oldClass(object) <- c("summary.twins", oldClass(object))
	object
}

print.summary.twins <- function(x, ...)
{
	y <- x
	oldClass(y) <- oldClass(x)[-1]
	print(y, ...)
	cat("\n")
	print(summary(x$diss), ...)
	invisible(x)
}

# Monothetic analysis of binary variables (two values each, NA allowed).
mona <- function(x)
{
	call <- match.call()
	if(is.data.frame(x)) x <- matrix(unlist(lapply(x, as.double)), length(attr(x, "row.names")),
		length(x), dimnames = list(attr(x, "row.names"), names(x)))
	if(!is.matrix(x)) stop("x must be a matrix or data frame of binary variables")
	n <- nrow(x)
	p <- ncol(x)
	if(n < 2 || p < 2) stop("mona needs at least 2 objects and 2 variables")
	codes <- matrix("9", n, p)
	for(v in 1:p) {
		values <- as.double(x[, v])
		seen <- sort(unique(values[!is.na(values)]))
		if(length(seen) > 2) stop(paste("variable", v, "is not binary: it has more than two values"))
		if(length(seen) == 2) {
			one <- values == seen[2]
			codes[!is.na(values) & one, v] <- "1"
			codes[!is.na(values) & !one, v] <- "0"
		}
		else codes[!is.na(values), v] <- if(length(seen) && seen == 1) "1" else "0"
	}
	z <- .Fortran("mona", n, p, x = paste(codes, collapse = ""), err = integer(1), step = integer(n),
		order = integer(n), size = integer(n), var = integer(n), missing = integer(p))
	if(z$err == 1) stop("an object has all its values missing")
	if(z$err == 2) stop("a variable has at least half of its values missing")
	if(z$err == 3) stop("a variable has only one value: there is nothing to split on")
	if(z$err == 4) stop("every variable has missing values")
	filled <- matrix(as.integer(substring(z$x, 1:(n * p), 1:(n * p))), n, p, dimnames = dimnames(x))
	labels <- dimnames(x)[[1]]
	value <- list(data = filled, order = z$order, variable = z$var[-1], step = z$step[-1])
	if(!is.null(labels)) value$order.lab <- labels[z$order]
	value$call <- call
	oldClass(value) <- "mona"
	value
}

print.mona <- function(x, ...)
{
	cat("Revised data:\n")
	print(x$data, ...)
	cat("Order of objects:\n")
	print(if(is.null(x$order.lab)) x$order else x$order.lab, quote = F, ...)
	cat("Variable used:\n")
	vars <- dimnames(x$data)[[2]]
	print(if(is.null(vars)) x$variable else ifelse(x$variable == 0, "0", vars[pmax(x$variable, 1)]),
		quote = F, ...)
	cat("Separation step:\n")
	print(x$step, ...)
	invisible(x)
}

summary.mona <- function(object, ...) object

# ---- K-means ----

kmeans <- function(x, centers, iter.max = 10)
{
	x <- as.matrix(x)
	if(mode(x) != "numeric") stop("x must be a numeric matrix")
	if(any(is.na(x))) stop("x has missing values: kmeans needs complete data")
	if(any(is.infinite(x))) stop("x has infinite values")
	m <- nrow(x)
	p <- ncol(x)
	if(length(centers) == 1) {
		k <- .cluster.k(centers, 1, m, "the number of centers")
		centers <- x[sample(m, k),  , drop = F]
	}
	else {
		centers <- as.matrix(centers)
		if(ncol(centers) != p) stop("centers must have as many columns as x")
		if(any(is.na(centers))) stop("centers has missing values")
		k <- nrow(centers)
	}
	iter.max <- .cluster.k(iter.max, 0, 2147483647, "iter.max")
	cnames <- dimnames(x)[[2]]
	if(k == 1) {
		centre <- matrix(apply(x, 2, mean), 1, p)
		value <- list(cluster = rep(1, m), centers = centre,
			withinss = sum((x - rep(centre, rep(m, p)))^2), size = m)
	}
	else {
		if(k >= m) stop("the number of centers must be less than the number of points")
		z <- .Fortran("kmns", as.double(x), m, p, centers = as.double(centers), k, cluster = integer(m),
			integer(m), size = integer(k), double(k), double(k), integer(k), double(m), integer(k),
			integer(k), iter.max, withinss = double(k), fault = integer(1))
		if(z$fault == 1) stop("empty cluster: try a better set of initial centers")
		if(z$fault == 3) stop("the number of centers must be between 2 and the number of points - 1")
		if(z$fault == 2) warning(paste("did not converge in", iter.max, "iterations"))
		value <- list(cluster = z$cluster, centers = matrix(z$centers, k, p), withinss = z$withinss,
			size = z$size)
	}
	dimnames(value$centers) <- list(1:k, cnames)
	oldClass(value) <- "kmeans"
	value
}

print.kmeans <- function(x, ...)
{
	cat("K-means clustering with", length(x$size), "clusters of sizes", paste(x$size, collapse = ", "), "\n")
	.cluster.show(x, c(centers = "\nCluster means:", cluster = "\nClustering vector:",
		withinss = "\nWithin cluster sum of squares by cluster:"), ...)
	invisible(x)
}

summary.kmeans <- function(object, ...) object

# ---- Ellipsoid hulls ----

# The smallest ellipsoid {y : (y - loc)' cov^-1 (y - loc) <= d2} around the
# rows of x, by Titterington's reweighting; d2 stays within p + tol.
ellipsoidhull <- function(x, tol = 0.01, maxit = 5000)
{
	x <- as.matrix(x)
	if(mode(x) != "numeric") stop("x must be a numeric matrix")
	if(any(is.na(x)) || any(is.infinite(x))) stop("x must have no missing or infinite values")
	n <- nrow(x)
	p <- ncol(x)
	if(length(tol) != 1 || is.na(tol) || tol <= 0) stop("tol must be a positive number")
	maxit <- .cluster.k(maxit, 1, 2147483647, "maxit")
	if(n < p + 1) stop(paste("an ellipsoid in", p, "dimensions needs at least", p + 1, "points"))
	spread <- apply(x, 2, function(v) max(v) - min(v))
	if(any(spread == 0)) stop(paste("variable", match(T, spread == 0), "has no spread: no ellipsoid"))
	if(p > 1 && qr(x - rep(apply(x, 2, mean), rep(n, p)))$rank < p)
		stop("the points lie in a lower-dimensional space: there is no ellipsoid")
	if(p == 1) {
		loc <- (max(x) + min(x)) / 2
		half <- (max(x) - min(x)) / 2
		value <- list(loc = loc, cov = matrix(half^2, 1, 1), d2 = 1, wt = NULL, it = 0, tol = tol,
			eps = 0, ierr = 0, conv = T)
	}
	else {
		z <- .Fortran("vexalclusterspannel", n, p, as.double(cbind(1, x)), as.double(tol),
			dist = double(n), double((p + 1)^2), double(p), double(p), w = double(n), double(p + 1),
			ierr = integer(1), it = maxit)
		if(z$ierr == 2) stop("the points lie in a lower-dimensional space: there is no ellipsoid")
		w <- z$w
		loc <- apply(x * w, 2, sum)
		centred <- x - rep(loc, rep(n, p))
		cov <- crossprod(centred * sqrt(w))
		d2 <- max(apply((centred %*% solve(cov)) * centred, 1, sum))
		conv <- max(z$dist) <= p + tol
		if(!conv) warning(paste("ellipsoidhull did not converge in", maxit, "iterations"))
		value <- list(loc = loc, cov = cov, d2 = d2, wt = w, it = z$it, tol = tol, eps = d2 - p,
			ierr = 0, conv = conv)
	}
	names(value$loc) <- dimnames(x)[[2]]
	oldClass(value) <- "ellipsoid"
	value
}

print.ellipsoid <- function(x, ...)
{
	p <- length(x$loc)
	cat("ellipsoid in", p, "dimensions:\n center = (", format(x$loc, ...), "); squared radius d^2 =",
		format(x$d2, ...), "\n and shape matrix =\n")
	print(x$cov, ...)
	cat(" hence,", if(p == 2) "area" else "volume", "=", format(volume.ellipsoid(x), ...), "\n")
	if(!x$conv) cat("** Warning: the iteration did not converge in", x$it, "steps\n")
	invisible(x)
}

summary.ellipsoid <- function(object, ...) object

# The volume of an ellipsoid: that of the unit ball times sqrt(det(d2 cov)).
volume.ellipsoid <- function(object)
{
	p <- length(object$loc)
	pi^(p / 2) / gamma(p / 2 + 1) * sqrt(det(object$cov * object$d2))
}

# Points on the boundary of a two-dimensional ellipsoid (the two ends of
# an interval in one dimension).
predict.ellipsoid <- function(object, n.out = 201, ...)
{
	p <- length(object$loc)
	if(p == 1) return(matrix(object$loc + c(-1, 1) * sqrt(object$d2 * object$cov[1, 1]), 2, 1))
	if(p != 2) stop("boundary points are given for ellipsoids in two dimensions only")
	n.out <- .cluster.k(n.out, 2, 2147483647, "n.out")
	angle <- seq(0, 2 * pi, length = n.out)
	r <- chol(object$cov * object$d2)
	circle <- cbind(cos(angle), sin(angle))
	value <- circle %*% r + rep(object$loc, rep(n.out, 2))
	dimnames(value) <- list(NULL, names(object$loc))
	value
}
