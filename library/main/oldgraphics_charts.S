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
	if(missing(x)) stop("argument x is missing")
	if(missing(legend)) stop("argument legend is missing")
	values <- list(x = x, y = if(missing(y)) NULL else y, legend = legend,
		angle = if(missing(angle)) NULL else angle,
		density = if(missing(density)) NULL else density,
		fill = if(missing(fill)) NULL else fill, col = if(missing(col)) NULL else col,
		lty = if(missing(lty)) NULL else lty, lwd = if(missing(lwd)) NULL else lwd,
		marks = if(missing(marks)) NULL else marks, pch = if(missing(pch)) NULL else pch,
		ncol = ncol, background = background)
	given <- !c(F, missing(y), F, missing(angle), missing(density), missing(fill),
		missing(col), missing(lty), missing(lwd), missing(marks), missing(pch), F, F)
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
# (stats, n, conf, names, out, group); otherwise the box centres.
boxplot <- function(x, ..., range = 1, width, varwidth = F, notch = F, names, plot = T, col)
{
	if(missing(x)) stop("argument x is missing")
	s <- .bxp.style(notch, if(missing(col)) NULL else col, list(...))
	args <- c(list(x), s$more, list(range = range, plot = plot, style = s$style))
	if(!missing(names)) args$names <- names
	if(!missing(width)) args$width <- width
	if(plot) args$varwidth <- varwidth
	value <- do.call(".boxplot.command", args)
	if(plot) invisible(value) else value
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
