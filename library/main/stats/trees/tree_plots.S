# The picture of a fitted tree: its branches drawn square from each split
# down to its two children (plot), and the labels of the splits and of the
# leaves' fitted values written over it (text).

# The position of every row of the tree's frame: leaves at 1, 2, ... from
# left to right, a split midway over its two children; the height is the
# node's deviance (type "proportional": a branch's length is the drop in
# deviance) or its depth counted up from the deepest leaf ("uniform").
.tree.layout <- function(x, type)
{
	f <- x$frame
	node <- as.integer(attr(f, "row.names"))
	leaf <- as.character(f$var) == "<leaf>"
	n <- length(node)
	xx <- numeric(n)
	xx[leaf] <- seq(length = sum(leaf))
	# the rows run parent before children, so the reverse order meets
	# both children of a split before the split itself
	for(i in rev(seq(length = n)))
		if(!leaf[i]) xx[i] <- (xx[match(2 * node[i], node)] + xx[match(2 * node[i] + 1, node)])/2
	depth <- floor(log(node, 2) + 1e-7)
	yy <- if(type == "uniform") max(depth) - depth else as.double(f$dev)
	list(x = xx, y = yy, node = node, leaf = leaf)
}

plot.tree <- function(x, y = NULL, type = c("proportional", "uniform"), ...)
{
	if(!inherits(x, "tree")) stop("x must be a tree from tree")
	if(!is.character(type)) stop("type must be \"proportional\" or \"uniform\"")
	type <- match.arg(type)
	p <- .tree.layout(x, type)
	if(length(p$node) == 1) stop("the tree has no splits to draw")
	yr <- range(p$y)
	if(yr[2] == yr[1]) yr <- yr + c(-0.5, 0.5)
	# room below the leaves for their labels and above the root for its split
	ylim <- yr + c(-0.12, 0.06) * diff(yr)
	plot(range(p$x) + c(-0.5, 0.5), ylim, type = "n", axes = F, xlab = "", ylab = "", ...)
	# text() labels the tree where this plot put its nodes
	assign(".tree.plot.type", type, frame = 0)
	for(i in seq(along = p$node)[!p$leaf]) {
		kids <- match(2 * p$node[i] + 0:1, p$node)
		segments(p$x[kids], p$y[i], p$x[kids], p$y[kids])
		segments(p$x[kids[1]], p$y[i], p$x[kids[2]], p$y[i])
	}
	invisible(list(x = p$x, y = p$y, type = type))
}

# The split of every split written left of its node (the condition of its
# left branch) above its bar, or under it where the bar above is too
# near; all = T also writes the fitted value of every split under its
# bar; the fitted value under every leaf.  label names the frame's column
# to write.  The characters are made small enough that a leaf's label fits
# in the unit between leaves and a split's over the leaves of its left
# part, so that no label crosses a line.  The nodes are where the
# last plot of a tree put them (type as it had it).
text.tree <- function(x, splits = T, label = "yval", all = F, pretty = NULL, digits = 3, type, cex, ...)
{
	if(!inherits(x, "tree")) stop("x must be a tree from tree")
	if(missing(type))
		type <- if(exists(".tree.plot.type", frame = 0)) get(".tree.plot.type", frame = 0) else "proportional"
	if(!is.character(type)) stop("type must be \"proportional\" or \"uniform\"")
	type <- match.arg(type, c("proportional", "uniform"))
	p <- .tree.layout(x, type)
	f <- x$frame
	value <- f[[label]]
	if(is.null(value)) stop(paste("the tree's frame has no column", label))
	value <- if(is.numeric(value)) as.character(signif(value, digits)) else as.character(value)
	if(missing(cex)) cex <- par("cex")
	# The width of n characters and the height of a line at cex 1, in
	# user units.
	cw <- par("cxy")[1]/par("cex")
	ch <- par("cxy")[2]/par("cex")
	inner <- seq(along = p$node)[!p$leaf]
	left <- match(2 * p$node[inner], p$node)
	shown <- if(all) seq(along = p$node) else seq(along = p$node)[p$leaf]
	leaves <- seq(along = p$node)[p$leaf]
	room <- 0.9/(cw * nchar(value[leaves]))
	if(splits) {
		lab <- labels.tree(x, pretty = if(is.null(pretty)) 0 else pretty)[left]
		# a split's label runs left from its node over the leaves of its
		# subtree, under which nothing reaches above its bar
		first <- p$x
		for(i in rev(inner)) first[i] <- first[match(2 * p$node[i], p$node)]
		room <- c(room, (p$x[inner] - first[inner] + 0.4)/(cw * nchar(lab)))
	}
	cex <- min(cex, room)
	dy <- ch * cex
	if(splits) {
		# above the bar, unless the bar of the split's parent is nearer
		# than two lines; then under it
		parent <- match(p$node[inner] %/% 2, p$node)
		gap <- ifelse(is.na(parent), Inf, p$y[parent] - p$y[inner])
		at <- ifelse(gap > 2 * dy, p$y[inner] + 0.6 * dy, p$y[inner] - 0.6 * dy)
		text(p$x[inner] - 0.5 * cw * cex, at, lab, cex = cex, adj = 1, ...)
	}
	below <- ifelse(p$leaf[shown] | !splits, 0.7, 1.7)
	text(p$x[shown], p$y[shown] - below * dy, value[shown], cex = cex, ...)
	invisible()
}
