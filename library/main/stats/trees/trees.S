# Classification and regression trees: growing (tree, tree.control), the
# printed and summarised tree, prediction with missing values split by
# node proportions, deviances and residuals, pruning, shrinking, split
# labels and the PostScript drawing.  The compiled routines are grow,
# S_zupred1, S_zupred2, S_zudev1..3, prune, S_zuprune2, shrink, prlab and
# post.

tree.control <- function(nobs, mincut = 5, minsize = 10, mindev = 0.01)
{
	mcut <- missing(mincut)
	if(minsize < 2) stop("minsize must be at least 2")
	if(mincut < 1) stop("mincut must be at least 1")
	if(mincut > minsize/2) {
		if(mcut) mincut <- as.integer(minsize/2)
		else stop("mincut cannot be greater than minsize/2")
	}
	list(mincut = as.integer(mincut), minsize = as.integer(minsize), nobs = nobs,
		mindev = as.double(mindev))
}

tree <- function(formula, data = sys.parent(), weights, subset, na.action = na.fail,
	control = tree.control(nobs, ...), model = F, x = F, y = T, ...)
{
	call <- match.call()
	m <- match.call(expand.dots = F)
	m$control <- m$model <- m$x <- m$y <- m$... <- NULL
	m[[1]] <- as.name("model.frame")
	m <- eval(m, sys.parent())
	Terms <- attr(m, "terms")
	if(!attr(Terms, "response")) stop("a tree needs a response")
	nobs <- length(attr(m, "row.names"))
	if(nobs < 1) stop("no observations to grow a tree from")
	yy <- m[[1]]
	w <- model.extract(m, weights)
	if(is.null(w)) w <- rep(1, nobs)
	else if(any(is.na(w)) || any(w < 0)) stop("weights must be non-negative and not missing")
	xnames <- attr(Terms, "term.labels")
	if(!length(xnames)) stop("a tree needs at least one predictor")
	X <- .tree.matrix(m, xnames)
	xlevels <- attr(X, "xlevels")
	nlev <- attr(X, "nlevels")
	if(is.factor(yy)) {
		ylevels <- levels(yy)
		K <- length(ylevels)
		if(K < 2) stop("the factor response must have at least two levels")
		yc <- as.double(codes(yy))
	}
	else {
		if(!is.numeric(yy)) stop("the response must be numeric or a factor")
		ylevels <- NULL
		K <- 0
		yc <- as.double(yy)
	}
	if(any(is.na(yc))) stop("missing values in the response")
	if(missing(control) && length(list(...)) == 0) control <- tree.control(nobs)
	nmax <- 2 * nobs
	fit <- .C("grow",
		as.double(X), yc, as.double(w), as.integer(c(nlev, K)), as.integer(rep(1, nobs)),
		as.integer(nobs), as.integer(ncol(X)),
		node = integer(nmax), var = integer(nmax), left = character(nmax), right = character(nmax),
		n = integer(nmax), dev = double(nmax), yval = double(nmax),
		yprob = double(max(1, K) * nmax),
		as.integer(control$minsize), as.integer(control$mincut), as.double(control$mindev),
		nrow = integer(1), where = integer(nobs))
	rows <- seq(length = fit$nrow)
	var <- fit$var[rows]
	frame <- list(var = factor(c("<leaf>", xnames)[var + 1], levels = c("<leaf>", xnames)),
		n = fit$n[rows], dev = fit$dev[rows],
		yval = if(K) factor(ylevels[fit$yval[rows]], levels = ylevels) else fit$yval[rows])
	frame$splits <- matrix(c(fit$left[rows], fit$right[rows]), ncol = 2,
		dimnames = list(NULL, c("cutleft", "cutright")))
	if(K) frame$yprob <- matrix(fit$yprob[seq(length = K * fit$nrow)], ncol = K, byrow = T,
		dimnames = list(NULL, ylevels))
	attr(frame, "row.names") <- as.character(fit$node[rows])
	class(frame) <- "data.frame"
	where <- fit$where
	names(where) <- attr(m, "row.names")
	value <- list(frame = frame, where = where, terms = Terms, call = call)
	attr(value, "xlevels") <- xlevels
	if(K) attr(value, "ylevels") <- ylevels
	if(model) value$model <- m
	if(x) value$x <- X
	if(y) value$y <- yy
	class(value) <- "tree"
	value
}

# The predictors of a model frame as a double matrix, factors by level code,
# with the levels of each factor (NULL for a numeric one).
.tree.matrix <- function(m, xnames, xlevels = NULL)
{
	n <- length(attr(m, "row.names"))
	X <- matrix(0, n, length(xnames), dimnames = list(NULL, xnames))
	nlev <- integer(length(xnames))
	lev <- vector("list", length(xnames))
	for(j in seq(along = xnames)) {
		v <- m[[xnames[j]]]
		if(is.null(v)) stop(paste("variable", xnames[j], "not found"))
		if(is.character(v) || is.logical(v)) v <- factor(v)
		if(is.factor(v)) {
			l <- if(is.null(xlevels)) levels(v) else xlevels[[j]]
			if(is.null(xlevels) && length(l) > 32)
				stop(paste("factor predictor", xnames[j], "has more than 32 levels"))
			X[, j] <- match(as.character(v), l)
			nlev[j] <- length(l)
			lev[[j]] <- l
		}
		else {
			if(!is.null(xlevels) && !is.null(xlevels[[j]]))
				stop(paste("variable", xnames[j], "was a factor when the tree was grown"))
			X[, j] <- as.double(v)
		}
	}
	names(lev) <- xnames
	attr(X, "xlevels") <- lev
	attr(X, "nlevels") <- nlev
	X
}

print.tree <- function(x, digits = 6, ...)
{
	f <- x$frame
	node <- as.integer(attr(f, "row.names"))
	K <- length(attr(x, "ylevels"))
	depth <- floor(log(node, 2) + 1e-7)
	split <- ifelse(as.character(f$var) == "<leaf>", "", as.character(f$var))
	lab <- labels.tree(x)
	cat("node), split, n, deviance, yval", if(K) ", (yprob)", "\n", sep = "")
	cat("      * denotes terminal node\n\n")
	yval <- if(K) as.character(f$yval) else as.character(signif(f$yval, digits))
	for(i in seq(along = node)) {
		line <- paste(paste(rep(" ", 2 * depth[i]), collapse = ""), node[i], ") ", lab[i], " ",
			f$n[i], " ", signif(f$dev[i], digits), " ", yval[i], sep = "")
		if(K) line <- paste(line, " (", paste(signif(f$yprob[i, ], digits), collapse = " "), ")",
			sep = "")
		if(as.character(f$var[i]) == "<leaf>") line <- paste(line, "*")
		cat(line, "\n", sep = "")
	}
	invisible(x)
}

# The split labels of every row (a two-column matrix, empty for leaves):
# factor levels by name (pretty = 0 or T), cut to pretty characters by
# abbreviate (pretty a positive number), or the level letters (pretty =
# NULL).
.tree.splits <- function(object, pretty = 0)
{
	f <- object$frame
	if(is.null(pretty)) return(f$splits)
	tt <- .tree.table(object)
	xlevels <- attr(object, "xlevels")
	nlev <- as.integer(sapply(xlevels, length))
	names <- as.character(unlist(xlevels, use.names = F))
	if(is.numeric(pretty) && pretty > 0) names <- as.character(abbreviate(names, pretty))
	nrow <- length(tt$node)
	z <- .C("prlab", out = character(2 * nrow), tt$left, tt$right, names, tt$var, nlev, nrow,
		length(nlev), length(names))$out
	matrix(z, ncol = 2, dimnames = list(NULL, c("cutleft", "cutright")))
}

# The label of every node: "root" for the root, else the variable and the
# branch of its parent's split that leads to it (collapse = T); or the
# matrix of each row's own left and right split labels (collapse = F).
labels.tree <- function(object, pretty = 0, collapse = T, ...)
{
	f <- object$frame
	sp <- .tree.splits(object, pretty)
	if(!collapse) return(sp)
	node <- as.integer(attr(f, "row.names"))
	var <- as.character(f$var)
	lab <- character(length(node))
	lab[1] <- "root"
	for(i in seq(along = node)[-1]) {
		p <- match(node[i] %/% 2, node)
		lab[i] <- paste(var[p], sp[p, 1 + node[i] %% 2], sep = "")
	}
	lab
}

summary.tree <- function(object, ...)
{
	f <- object$frame
	leaves <- as.character(f$var) == "<leaf>"
	used <- unique(as.character(f$var[!leaves]))
	n <- f$n[1]
	dev <- sum(f$dev[leaves])
	value <- list(call = object$call, used = used, size = sum(leaves), df = n - sum(leaves),
		dev = dev)
	if(!is.null(attr(object, "ylevels"))) {
		y <- object$y
		if(is.null(y)) stop("the tree keeps no response (grown with y = F)")
		value$misclass <- c(sum(as.character(f$yval[object$where]) != as.character(y)), length(y))
	}
	class(value) <- "summary.tree"
	value
}

print.summary.tree <- function(x, digits = 4, ...)
{
	cat("\nClassification tree:\n"[!is.null(x$misclass)], "\nRegression tree:\n"[is.null(x$misclass)],
		sep = "")
	print(x$call)
	if(length(x$used)) cat("Variables actually used in tree construction:\n", paste(x$used, collapse = " "),
		"\n", sep = "")
	cat("Number of terminal nodes: ", x$size, "\n", sep = "")
	cat("Residual mean deviance: ", format(signif(x$dev/x$df, digits)), " = ",
		format(signif(x$dev, digits)), " / ", x$df, "\n", sep = "")
	if(!is.null(x$misclass))
		cat("Misclassification error rate: ", format(signif(x$misclass[1]/x$misclass[2], digits)),
			" = ", x$misclass[1], " / ", x$misclass[2], "\n", sep = "")
	invisible(x)
}

# A one-page PostScript drawing of the tree in file: inner nodes as
# ellipses, leaves as rectangles, the splits on the edges, in each node its
# fitted value and below it the deviance (regression) or the misclassified
# and all observations (classification).  Returns the node positions.
post.tree <- function(tree, pretty = 0, file = "", title = "", digits = 4, fontsize = 10)
{
	if(!inherits(tree, "tree")) stop("not a tree")
	if(missing(file) || !nchar(file)) file <- paste(deparse(substitute(tree)), ".ps", sep = "")
	if(!is.character(file) || length(file) != 1) stop("file must be one file name")
	if(!is.character(title) || length(title) != 1) stop("title must be one string")
	f <- tree$frame
	tt <- .tree.table(tree)
	nrow <- length(tt$node)
	sp <- .tree.splits(tree, pretty)
	leaf <- tt$var == 0
	left <- ifelse(leaf, "", paste(as.character(f$var), sp[, 1], sep = ""))
	right <- ifelse(leaf, "", sp[, 2])
	if(is.null(attr(tree, "ylevels"))) {
		centre <- as.character(signif(f$yval, digits))
		lower <- as.character(signif(f$dev, digits))
	}
	else {
		centre <- as.character(f$yval)
		hit <- f$yprob[cbind(seq(length = nrow), match(centre, attr(tree, "ylevels")))]
		lower <- paste(round(f$n * (1 - hit)), "/", f$n, sep = "")
	}
	z <- .C("post", tt$var, left, right, as.character(centre), as.character(lower), 0, nrow, title, file,
		as.double(fontsize), x = double(nrow), y = double(nrow))
	invisible(list(x = z$x, y = z$y))
}

# What the pruning and shrinking routines take of a tree: its frame, the
# table columns, the class levels (NULL for regression) and their number,
# the rows, and the fitted values (class probabilities row by row).
.tree.fit.table <- function(tree)
{
	if(!inherits(tree, "tree")) stop("not a tree")
	f <- tree$frame
	tt <- .tree.table(tree)
	ylevels <- attr(tree, "ylevels")
	K <- length(ylevels)
	fitted <- if(K) as.double(t(f$yprob)) else as.double(f$yval)
	if(any(is.na(f$dev)) || any(is.na(fitted))) stop("the tree has missing deviances or fitted values")
	list(f = f, tt = tt, ylevels = ylevels, K = K, nrow = length(tt$node), fitted = fitted)
}

# The response of newdata as doubles (class codes for classes) and the
# rows it reaches; newdata NULL: the training data's.
.tree.new.response <- function(tree, newdata, ylevels)
{
	if(is.null(newdata)) {
		resp <- tree$y
		if(is.null(resp)) stop("the tree keeps no response (grown with y = F)")
		where <- tree$where
	}
	else {
		where <- predict.tree(tree, newdata, type = "where")
		resp <- eval(attr(tree$terms, "variables")[[1]], .frame.list(newdata))
	}
	y <- if(length(ylevels)) as.double(match(as.character(resp), ylevels)) else as.double(resp)
	if(any(is.na(y))) stop("missing or unknown responses")
	list(y = y, where = where)
}

# The tree table columns the descent routines read.
.tree.table <- function(object)
{
	f <- object$frame
	xnames <- levels(f$var)[-1]
	list(node = as.integer(attr(f, "row.names")), var = match(as.character(f$var), xnames, 0),
		left = as.character(f$splits[, 1]), right = as.character(f$splits[, 2]),
		n = as.integer(f$n), xnames = xnames)
}

predict.tree <- function(object, newdata, type = c("vector", "tree", "class", "where"), ...)
{
	type <- match.arg(type)
	f <- object$frame
	ylevels <- attr(object, "ylevels")
	if(type == "class" && is.null(ylevels)) stop("type \"class\" is only for classification trees")
	if(missing(newdata)) {
		if(type == "where") return(object$where)
		if(type == "tree") return(object)
		w <- object$where
		if(type == "class") return(f$yval[w])
		return(if(is.null(ylevels)) f$yval[w] else f$yprob[w, , drop = F])
	}
	if(type == "tree") stop("type \"tree\" is not available for new data")
	tt <- .tree.table(object)
	xlevels <- attr(object, "xlevels")
	if(!is.list(newdata)) stop("newdata must be a data frame or a list")
	m <- list()
	for(v in tt$xnames) m[[v]] <- eval(parse(text = v)[[1]], .frame.list(newdata))
	rn <- attr(newdata, "row.names")
	attr(m, "row.names") <- if(length(rn)) rn else seq(along = m[[1]])
	X <- .tree.matrix(m, tt$xnames, xlevels)
	nlev <- as.integer(sapply(xlevels, length))
	nn <- nrow(X)
	nnode <- length(tt$node)
	if(type == "where")
		return(.C("S_zupred1", as.double(X), tt$var, tt$left, tt$right, nlev, tt$node, 0,
			as.integer(nnode), as.integer(nn), as.integer(ncol(X)), where = integer(nn), NAOK = T)$where)
	mem <- .C("S_zupred2", as.double(X), tt$var, tt$left, tt$right, nlev, tt$node, tt$n,
		as.integer(nnode), as.integer(nn), as.integer(ncol(X)), mem = single(nn * nnode), NAOK = T)$mem
	leaves <- tt$var == 0
	mem <- matrix(as.double(mem), nn, nnode)[, leaves, drop = F]
	if(is.null(ylevels)) {
		value <- as.vector(mem %*% f$yval[leaves])
		names(value) <- attr(m, "row.names")
		return(value)
	}
	prob <- mem %*% f$yprob[leaves, , drop = F]
	dimnames(prob) <- list(attr(m, "row.names"), ylevels)
	if(type == "vector") return(prob)
	factor(ylevels[apply(prob, 1, function(p) match(max(p), p))], levels = ylevels)
}

deviance.tree <- function(object, detail = F, ...)
{
	f <- object$frame
	if(detail) return(f$dev)
	sum(f$dev[as.character(f$var) == "<leaf>"])
}

residuals.tree <- function(object, ...)
{
	y <- object$y
	if(is.null(y)) stop("the tree keeps no response (grown with y = F)")
	if(!is.null(attr(object, "ylevels"))) stop("residuals are only for regression trees")
	r <- y - object$frame$yval[object$where]
	names(r) <- names(object$where)
	r
}

# The cost-complexity sequence of subtrees (a "prune.sequence": size,
# deviance or misclassifications and the complexity at which each takes
# over), or the subtree for one complexity k or of the given size.  With
# several k and new data, the new data's deviance of the subtree at each
# geometric mean of neighbouring k (cross-validation asks for these).
prune.tree <- function(tree, k = NULL, best = NULL, newdata, method = c("deviance", "misclass"),
	loss, eps = 1e-3)
{
	method <- match.arg(method)
	ft <- .tree.fit.table(tree)
	f <- ft$f
	tt <- ft$tt
	K <- ft$K
	nrow <- ft$nrow
	if(missing(newdata)) {
		ynew <- double(0)
		wnew <- integer(0)
	}
	else {
		nd <- .tree.new.response(tree, newdata, ft$ylevels)
		ynew <- nd$y
		wnew <- nd$where
	}
	if(method == "misclass") {
		z <- .tree.misclass.sequence(tree, tt, ynew, wnew, if(missing(loss)) NULL else loss)
		seq.k <- z$k
		trees <- seq(along = seq.k)
		if(length(k) > 1 && length(ynew)) {
			m <- length(k)
			kk <- sqrt(k[-m] * k[-1])
			j <- sapply(kk, function(x, s) if(is.na(x)) 1 else max(seq(along = s)[s < x]), seq.k)
			return(list(size = c(z$size[j], z$size[length(trees)]),
				dev = c(z$newdev[j], z$newdev[length(trees)]), k = k, method = method))
		}
		value <- list(size = z$size, dev = if(length(ynew)) z$newdev else z$dev, k = seq.k,
			method = method)
		snips <- z$snip
	}
	else {
		cv <- if(length(k) > 1 && length(ynew)) as.double(k) else double(0)
		z <- .C("prune", tt$node, tt$n, tt$var, ft$fitted, as.double(f$dev), ynew, length(ynew), K,
			as.integer(wnew), cv = cv, ncv = length(cv), snip = integer(nrow), dev = double(nrow),
			newdev = double(nrow + length(cv)), k = c(-Inf, double(nrow - 1)),
			size = integer(nrow + length(cv)), rep(1, nrow), nrow, ntree = integer(1), 1,
			specialsok = T)
		if(length(cv)) return(list(size = z$size[seq(length = z$ncv + 1)],
			dev = z$newdev[seq(length = z$ncv + 1)], k = k, method = method))
		trees <- seq(length = z$ntree)
		value <- list(size = z$size[trees], dev = if(length(ynew)) z$newdev[trees] else z$dev[trees],
			k = z$k[trees], method = method)
		snips <- c(0, tt$node[z$snip[trees][-1]])
	}
	if(is.null(k) && is.null(best)) {
		class(value) <- "prune.sequence"
		return(value)
	}
	j <- if(!is.null(best)) {
		if(length(best) != 1 || is.na(best) || best < 1) stop("best must be one positive number")
		ok <- trees[value$size >= best]
		ok[length(ok)]
	}
	else {
		if(length(k) != 1 || is.na(k)) stop("k must be one number")
		max(trees[value$k <= k])
	}
	nodes <- snips[seq(length = j)[-1]]
	if(!length(nodes)) return(tree)
	snip.tree(tree, nodes)
}

# The pruning sequence by misclassification (or a loss matrix, rows the
# true class, columns the class taken): node losses of the training data
# and of the new data (the training data again when there is none), snipped
# by node numbers.
.tree.misclass.sequence <- function(tree, tt, ynew, wnew, loss)
{
	ylevels <- attr(tree, "ylevels")
	K <- length(ylevels)
	if(!K) stop("method \"misclass\" is only for classification trees")
	if(is.null(loss)) loss <- 1 - diag(K)
	else if(!is.matrix(loss) || any(dim(loss) != K) || any(is.na(loss)))
		stop(paste("loss must be a", K, "by", K, "matrix without missing values"))
	nrow <- length(tt$node)
	fit <- match(as.character(tree$frame$yval), ylevels)
	# Functions see only their own frame: what dev1 needs is passed.
	dev1 <- function(yc, where, node, fit, K, loss)
		.C("S_zudev1", length(node), node, parent = integer(length(node)), dev = double(length(node)),
			leaf = double(length(node)), as.integer(yc), length(yc), as.integer(fit), as.integer(where),
			as.double(rep(1, length(yc))), K, as.double(loss))
	own <- .tree.new.response(tree, NULL, ylevels)
	train <- dev1(own$y, own$where, tt$node, fit, K, loss)
	new <- if(length(ynew)) dev1(ynew, wnew, tt$node, fit, K, loss) else train
	z <- .C("S_zuprune2", ntree = nrow, tt$node, as.integer(tt$var == 0), train$dev, train$leaf, new$dev,
		new$leaf, integer(nrow), seq(length = nrow), double(nrow), integer(nrow), double(nrow),
		k = double(nrow), snip = integer(nrow), size = integer(nrow), dev = double(nrow),
		newdev = double(nrow))
	trees <- seq(length = z$ntree)
	list(size = z$size[trees], dev = z$dev[trees], newdev = z$newdev[trees],
		k = c(-Inf, z$k[trees][-1]), snip = z$snip[trees])
}

print.prune.sequence <- function(x, ...)
{
	print(unclass(x)[c("size", "dev", "k", "method")[c("size", "dev", "k", "method") %in% names(x)]])
	invisible(x)
}

# Every node's fit pulled towards its parent's by an amount the split's
# deviance reduction and k (0 < k <= 1; 1 keeps the tree) decide.  One k
# gives the shrunken tree, its node deviances those of the data (newdata,
# else the training data) under the shrunken fits; several give the
# "shrink.sequence" of effective sizes and deviances.  A node's weight is
# 1/n, the variance factor of its mean, so that the root's gives the
# response variance dev/(n - 1) as the scale of the reductions.
shrink.tree <- function(tree, k, newdata)
{
	ft <- .tree.fit.table(tree)
	if(missing(k)) k <- (1:20)/20
	if(!is.numeric(k) || !length(k) || any(is.na(k)) || any(k <= 0) || any(k > 1))
		stop("k must lie in (0, 1]")
	f <- ft$f
	tt <- ft$tt
	ylevels <- ft$ylevels
	K <- ft$K
	nrow <- ft$nrow
	nd <- if(missing(newdata)) .tree.new.response(tree, NULL, ylevels)
		else .tree.new.response(tree, newdata, ylevels)
	m <- length(k)
	z <- .C("shrink", tt$node, tt$var, as.double(f$dev), nrow, K, as.double(k), m, q = 1/as.double(tt$n),
		out = double(nrow), fit = ft$fitted, nd$y, as.integer(nd$where), length(nd$y), size = double(m),
		dev = double(if(m == 1) nrow else m))
	if(m > 1) {
		value <- list(size = z$size, dev = z$dev, k = k)
		oldClass(value) <- c("shrink.sequence", "prune.sequence")
		return(value)
	}
	if(K) {
		f$yval <- factor(ylevels[z$out], levels = ylevels)
		f$yprob <- matrix(z$fit, ncol = K, byrow = T, dimnames = list(NULL, ylevels))
	}
	else f$yval <- z$out
	f$dev <- z$dev
	tree$frame <- f
	tree
}

# The tree with the subtrees below the given nodes removed; each node
# becomes a leaf keeping its own fit, and its observations go to it.
snip.tree <- function(tree, nodes)
{
	f <- tree$frame
	node <- as.integer(attr(f, "row.names"))
	nodes <- as.integer(nodes)
	if(any(is.na(match(nodes, node)))) stop(paste("nodes", paste(nodes[is.na(match(nodes, node))],
		collapse = ","), "are not in the tree"))
	# Each row's nearest ancestor (or itself) among the snipped nodes.
	top <- rep(NA, length(node))
	for(i in seq(along = node)) {
		a <- node[i]
		repeat {
			if(!is.na(match(a, nodes))) top[i] <- a
			if(a <= 1) break
			a <- a %/% 2
		}
	}
	drop <- !is.na(top) & top != node
	leaf <- !is.na(match(node, nodes))
	f$var[leaf] <- "<leaf>"
	f$splits[leaf, ] <- ""
	keep <- !drop
	rn <- attr(f, "row.names")[keep]
	nf <- list()
	for(v in names(f)) {
		x <- f[[v]]
		nf[[v]] <- if(is.matrix(x)) x[keep, , drop = F] else x[keep]
	}
	attr(nf, "row.names") <- rn
	class(nf) <- "data.frame"
	w <- tree$where
	nw <- ifelse(is.na(top[w]), node[w], top[w])
	where <- match(nw, node[keep])
	names(where) <- names(tree$where)
	tree$frame <- nf
	tree$where <- where
	tree
}

# K-fold cross-validation of the pruning sequence: each fold's tree is grown
# without it and pruned at the full tree's complexities, the fold's
# deviances summed over folds.  rand gives the fold of every observation.
cv.tree <- function(object, rand, FUN = prune.tree, K = 10, ...)
{
	if(!inherits(object, "tree")) stop("not a tree")
	m <- object$model
	if(is.null(m)) m <- eval(object$call$data, sys.parent())
	if(is.null(m)) stop("the tree's data cannot be found; grow it with model = T")
	n <- length(object$where)
	if(missing(rand)) rand <- sample(K, n, replace = T)
	else if(length(rand) != n || any(is.na(rand))) stop("rand must give a fold for every observation")
	init <- FUN(object, ...)
	dev <- 0
	for(i in unique(rand)) {
		call <- object$call
		call$data <- m[rand != i, , drop = F]
		call$model <- NULL
		fit <- eval(call, sys.parent())
		dev <- dev + FUN(fit, k = init$k, newdata = m[rand == i, , drop = F], ...)$dev
	}
	init$dev <- dev
	init
}
