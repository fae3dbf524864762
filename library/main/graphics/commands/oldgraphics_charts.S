# The chart functions over the old-S graphics commands: legends, box plots
# (statistics and drawing), bar plots and histograms, multiple bar plots and
# pie charts.  Only the arguments a caller gave reach a command; the
# commands match, check and report them.

.legend.command <- function(...) .S(legend(...))
.boxplot.command <- function(...) .S(boxplot(...))
.bxp.command <- function(...) .S(bxp(...))
.barplot.command <- function(...) .S(barplot(...))
.mulbar.command <- function(...) .S(mulbar(...))
.pie.command <- function(...) .S(pie(...))

# The list of the given values among values (flags in given).
.given.list <- function(values, given)
{
	out <- list()
	nm <- names(values)
	for(i in seq(along = values))
		if(given[i]) out[[nm[i]]] <- values[[i]]
	out
}

# A legend at the top-left corner (x, y), or in the rectangle of two
# corners: one entry per string, with boxes (fill, angle, density), marks,
# plotting characters (pch) and lines (lty, lwd) as given.
legend <- function(x, y, legend, angle, density, fill, col, lty, lwd, marks, pch, ncol = 1,
	background = 0, ...)
{
	# A name in ... that abbreviates several of the command's arguments
	# (l: legend, lty and lwd) matched none of them here; the command
	# refuses it when it looks for the first of them not given by its full
	# name, so it is refused now, before a missing legend is reported.
	looked.for <- c("legend", "angle", "density", "fill", "col", "lty", "lwd", "marks", "pch", "ncol",
		"background")
	not.given <- c(missing(legend), missing(angle), missing(density), missing(fill), missing(col),
		missing(lty), missing(lwd), missing(marks), missing(pch), missing(ncol), missing(background))
	for(a in names(list(...))) if(nchar(a)) {
		hits <- substring(looked.for, 1, nchar(a)) == a
		if(sum(hits) > 1 && any(hits & not.given))
			stop(paste("Supplied argument names ambiguous when looking for \"", looked.for[hits & not.given][1],
				"\"", sep = ""))
	}
	if(missing(x)) stop("argument x is missing")
	if(missing(legend)) stop("argument legend is missing")
	# numbered plotting characters are the marks of those numbers
	if(!missing(pch) && is.numeric(pch) && missing(marks)) {
		marks <- pch
		pch <- NULL
		not.given[8:9] <- c(F, T)
	}
	values <- list(x = x, y = if(missing(y)) NULL else y, legend = legend,
		angle = if(missing(angle)) NULL else angle,
		density = if(missing(density)) NULL else density,
		fill = if(missing(fill)) NULL else fill, col = if(missing(col)) NULL else col,
		lty = if(missing(lty)) NULL else lty, lwd = if(missing(lwd)) NULL else lwd,
		marks = if(not.given[8]) NULL else marks, pch = if(not.given[9]) NULL else pch,
		ncol = ncol, background = background)
	given <- !c(F, missing(y), F, missing(angle), missing(density), missing(fill),
		missing(col), missing(lty), missing(lwd), not.given[8:9], F, F)
	invisible(do.call(".legend.command", c(.given.list(values, given), list(...))))
}

# ---- box plots ----

# The components of the style list of bxp, and their defaults here:
# medians drawn as lines, outliers as short lines as wide as their box,
# no fill.
.bxp.style.names <- c("boxwex", "boxcol", "medlwd", "medcol", "medchar", "medpch", "medline",
	"confint", "confcol", "confangle", "confdensity", "confnotch", "whisklty", "staplelty",
	"staplewex", "staplehex", "outchar", "outpch", "outline", "outwex")

# The style of a box plot: the defaults, notches, col as the fill and any
# style component among the further arguments (more); the rest of more
# stays for the command (its $more).
.bxp.style <- function(notch, col, more)
{
	style <- list(medline = T, medpch = 8, outline = T, outpch = 8,
		confint = notch, confnotch = notch)
	if(!is.null(col)) style$boxcol <- col
	nm <- names(more)
	if(is.null(nm)) nm <- rep("", length(more))
	rest <- list()
	for(i in seq(along = more)) {
		if(nm[i] != "" && any(nm[i] == .bxp.style.names)) style[[nm[i]]] <- more[[i]]
		else rest <- c(rest, more[i])
	}
	list(style = style, more = rest)
}

# Box plots of the groups x, ... (vectors, or lists of vectors): whiskers
# reach the extreme data within 1.5 * range interquartile ranges of the
# box (range 0: the extremes).  With plot false, the statistics list
# (stats, n, conf, names, out, group); otherwise the box centres.  x may
# be a formula y ~ g (or y ~ g1 + g2, a group for each combination of
# levels), its variables taken from data.
boxplot <- function(x, ..., range = 1, width, varwidth = F, notch = F, names, plot = T, col, data)
{
	if(missing(x)) stop("argument x is missing")
	if(inherits(x, "formula")) {
		x <- .boxplot.groups(x, if(missing(data)) NULL else data, sys.parent())
		if(is.character(x)) stop(x)
		if(missing(names)) names <- attr(x, "names")
	}
	else if(!missing(data)) stop("data is used only with a formula y ~ g")
	s <- .bxp.style(notch, if(missing(col)) NULL else col, list(...))
	# A group with no values (an unused level of split's factor) is an
	# empty box, as NULL is; the command takes no vector of length 0.
	if(is.list(x) && is.null(oldClass(x)))
		for(i in seq(along = x)) if(length(x[[i]]) == 0) x[i] <- list(NULL)
	nm <- attr(s$more, "names")  # names() would be the argument here
	for(i in seq(along = s$more))
		if((is.null(nm) || nm[i] == "") && length(s$more[[i]]) == 0) s$more[i] <- list(NULL)
	args <- c(list(x), s$more, list(range = range, plot = plot, style = s$style))
	if(!missing(names)) args$names <- names
	if(!missing(width)) args$width <- width
	if(plot) args$varwidth <- varwidth
	value <- do.call(".boxplot.command", args)
	if(plot) invisible(value) else value
}

# The response of the formula split by the levels of its factors (all
# combinations, in the order of the levels, those with no values left
# out), as a named list, or what is wrong as a string; data is a data
# frame, a list or NULL (the variables are then taken from frame).
.boxplot.groups <- function(formula, data, frame)
{
	if(length(formula) != 3) return("the formula must have a response: y ~ g")
	if(!is.null(data) && !is.list(data)) return("data must be a data frame or a list")
	m <- eval(call("model.frame", formula, data = data, na.action = function(x) x), frame)
	if(length(m) < 2) return("the formula must name at least one grouping variable: y ~ g")
	y <- m[[1]]
	if(!is.numeric(y)) return("the response of the formula must be numeric")
	key <- NULL
	for(k in 2:length(m)) {
		g <- m[[k]]
		g <- if(is.factor(g)) g else factor(g)
		key <- if(is.null(key)) g else factor(paste(as.character(key), as.character(g), sep = "."),
			levels = as.vector(outer(levels(key), levels(g), paste, sep = ".")))
	}
	groups <- split(y, key)
	groups[sapply(groups, length) > 0]
}

# Box plots drawn from a statistics list z as boxplot(plot = F) gives:
# notch draws the notches of conf, col fills the boxes, widths are
# relative (varwidth: proportional to the square root of n).  Returns the
# box centres.
bxp <- function(z, notch = F, width, varwidth = F, col, ...)
{
	if(missing(z)) stop("argument z is missing")
	s <- .bxp.style(notch, if(missing(col)) NULL else col, list(...))
	args <- c(list(z = z, style = s$style, varwidth = varwidth), s$more)
	if(!missing(width)) args$width <- width
	invisible(do.call(".bxp.command", args))
}

# ---- bar plots and histograms ----

# Bars of the columns of height (a vector: one bar per value), the rows of
# a column stacked (blocks) or, with beside, side by side; col fills them
# (solid unless angle or density asks for shading lines).  Returns the bar
# centres.  histo: width holds the breaks of a histogram.
barplot <- function(height, width = 1, names, legend, space = 0.2, inside = T, beside = F,
	horiz = F, angle, density, col, blocks = T, xlim, ylim, axes = T, ..., histo = F,
	erase = T)
{
	if(missing(height)) stop("argument height is missing")
	if(any(mode(height) == c("numeric", "logical")) && length(height) && all(is.na(height)) && (missing(xlim) || missing(ylim)))
		stop("height has no bars to draw: all its values are missing")
	optargs <- list(width = width)
	if(!missing(names)) optargs$names <- as.character(names)
	if(!missing(legend)) optargs$legend <- as.character(legend)
	style <- list(space = space, inside = inside, beside = beside, horiz = horiz,
		blocks = blocks, histo = histo, axes = axes, erase = erase)
	if(!missing(angle)) style$angle <- angle
	if(!missing(col)) style$col <- col
	if(!missing(density)) style$density <- density
	else if(missing(angle) && !missing(col)) style$density <- 0
	args <- list(height = height, optargs = optargs, style = style)
	if(!missing(xlim)) args$xlim <- xlim
	if(!missing(ylim)) args$ylim <- ylim
	invisible(do.call(".barplot.command", c(args, list(...))))
}

# A histogram of x (NA and infinite values left out): counts in the
# classes (a, b] of breaks, the lowest [a, b], or densities with
# probability.  With plot false the list(breaks, counts); otherwise drawn
# as touching bars and the bar centres are returned.
hist <- function(x, nclass, breaks, plot = T, probability = F, ...)
{
	if(missing(x)) stop("argument x is missing")
	# Missing values alone are logical: say so rather than call them not numbers.
	all.missing <- length(x) > 0 && all(is.na(x))
	if(!is.numeric(x) && !(is.logical(x) && all.missing)) stop("x must be numeric")
	x <- as.double(x)
	x <- x[!is.na(x) & abs(x) != Inf]
	n <- length(x)
	# The classes: the given breaks (increasing, at least two, spanning the
	# data, each class (a, b]), or about nclass classes of a rounded width
	# (by default from the number of values and their skewness).
	if(!missing(breaks)) {
		if(!is.numeric(breaks) || length(breaks) < 2 || any(is.na(breaks)) ||
			any(abs(breaks) == Inf)) stop("breaks must be at least two finite numbers")
		breaks <- as.double(breaks)
		if(any(diff(breaks) <= 0)) stop("breaks must be strictly increasing")
		if(n > 0 && (min(x) < breaks[1] || max(x) > breaks[length(breaks)]))
			stop("some values lie outside the classes of breaks (a class is (a, b], the lowest [a, b])")
	}
	else {
		if(all.missing) stop("all the values of x are missing")
		if(n == 0) stop("no values to count")
		k <- if(missing(nclass)) .C("hhdonz_", as.single(x), as.integer(n), k = integer(1),
			ks = integer(1))$k else nclass
		if(!is.numeric(k) || length(k) != 1 || is.na(k) || k < 1)
			stop("nclass must be one number, 1 or more")
		k <- as.integer(k)
		z <- .C("hhbrkz_", as.single(x), as.integer(n), k, nb = integer(1), b = single(2 * k + 7))
		breaks <- as.double(z$b[seq(length = z$nb)])
		# The routine puts the lowest break below the minimum; a class
		# that would hold only values on its upper end goes, since the
		# lowest class takes its lower end.
		while(length(breaks) > 2 && breaks[2] <= min(x)) breaks <- breaks[-1]
	}
	nb <- length(breaks)
	counts <- if(n == 0) rep(0, nb - 1) else
		.C("hhcntz_", as.single(x), as.integer(n), as.integer(nb), as.single(breaks),
		c = single(nb - 1), F)$c
	counts <- as.double(counts)
	# the values on the lowest break, in the routine's single precision
	if(n > 0) counts[1] <- counts[1] + sum(as.double(as.single(x)) <= as.double(as.single(breaks[1])))
	if(probability && n > 0) counts <- counts / (n * diff(breaks))
	if(!plot) return(list(breaks = breaks, counts = counts))
	barplot(counts, width = breaks, space = 0, histo = T, ...)
}

# ---- multiple bar plots and pies ----

# A grid of bar outlines: bar (i, j) is width[i, j] wide and height[i, j]
# high (negative: hanging below its row's baseline); rows stacked from the
# top, labelled by rowlab on the left and collab below.
mulbar <- function(width, height, rowlab, collab, gap = 0.2, ...)
{
	if(missing(width)) stop("argument width is missing")
	if(missing(height)) stop("argument height is missing")
	args <- list(width = width, height = height, gap = gap)
	if(!missing(rowlab)) args$rowlab <- as.character(rowlab)
	if(!missing(collab)) args$collab <- as.character(collab)
	invisible(do.call(".mulbar.command", c(args, list(...))))
}

# A pie of the absolute values of x, slices counter-clockwise from 3
# o'clock; explode: slice numbers (or logical flags) pushed out; names
# label the slices.  col fills the slices (solid unless density asks for
# shading lines); without col the slices are outlined.
pie <- function(x, names, explode, size = 0.75, inner = 0.3, outer = 1.1, angle = 45, density,
	col, rotate = T, ...)
{
	if(missing(x)) stop("argument x is missing")
	style <- list(size = size, inner = inner, outer = outer, angle = angle, rotate = rotate,
		col = if(missing(col)) .query.command("col") else col)
	style$density <- if(!missing(density)) density else if(missing(col)) -1 else 0
	args <- list(x = x, style = style)
	if(!missing(names)) args$names <- as.character(names)
	if(!missing(explode)) args$explode <- explode
	invisible(do.call(".pie.command", c(args, list(...))))
}
