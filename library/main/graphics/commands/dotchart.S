# Dot charts: one line a value, the first at the top, its label in the left
# margin and a dotted guide across; grouped values in blocks under their
# group's label, the block's summary (gdata) on the label's line.
dotchart <- function(data, labels = NULL, groups = NULL, gdata = NULL, lty = 2, pch = "o",
	xlim = range(data, gdata), xlab = "", main = "", col = par("col"), ...)
{
	if(!is.numeric(data))
		stop("'data' must be numeric")
	n <- length(data)
	if(n == 0)
		stop("'data' has no values")
	if(is.null(labels)) labels <- names(data)
	if(is.null(labels)) labels <- rep("", n)
	labels <- as.character(labels)
	if(length(labels) != n)
		stop("'labels' must have one label for each value of 'data'")
	# The lines from the top: a heading line before each group's values.
	if(is.null(groups)) {
		at <- n:1
		heads <- character()
		head.at <- numeric()
		top <- n
	}
	else {
		if(length(groups) != n)
			stop("'groups' must have one group for each value of 'data'")
		groups <- as.factor(groups)
		g <- codes(groups)
		levels.used <- levels(groups)
		at <- numeric(n)
		heads <- character()
		head.at <- numeric()
		line <- 0
		for(k in seq(along = levels.used)) {
			which <- seq(along = g)[g == k]
			if(length(which) == 0) next
			line <- line + 1
			heads <- c(heads, levels.used[k])
			head.at <- c(head.at, line)
			for(i in which) {
				line <- line + 1
				at[i] <- line
			}
			line <- line + 0.5
		}
		top <- line
		at <- top + 1 - at
		head.at <- top + 1 - head.at
		if(!is.null(gdata) && length(gdata) != length(heads))
			stop("'gdata' must have one value for each group")
	}
	widest <- max(nchar(c(labels, heads)), 1)
	old <- par(mar = c(5.1, max(4.1, 0.7 * widest + 1.5), 4.1, 2.1))
	on.exit(par(old))
	plot(xlim, c(0.5, top + 0.5), type = "n", axes = F, xlab = xlab, ylab = "", main = main, ...)
	abline(h = at, lty = lty)
	mtext(labels, side = 2, line = 0.5, at = at, adj = 1)
	if(length(heads)) {
		mtext(heads, side = 2, line = 0.5 + 0.3 * widest, at = head.at, adj = 0)
		if(!is.null(gdata)) points(gdata, head.at, pch = pch, col = col)
	}
	points(data, at, pch = pch, col = col)
	axis(1)
	box()
	invisible(at)
}
