# The traditional plotting functions over the old-S graphics commands.  Each
# passes the command only the arguments its caller gave (an omitted one
# reaches the command as absent), with the default labels made here from
# the argument expressions.

# The commands, called with an argument list built by the functions below.
.plot.command <- function(...) .S(plot(...))
.lines.command <- function(...) .S(lines(...))
.points.command <- function(...) .S(points(...), "lines")
.axes.command <- function(...) .S(axes(...))
.title.command <- function(...) .S(title(...))

# The points of an x-y structure (a list with a component named "x"): its
# components x and y alone, so that the fitted models, smooths and other
# results that hold x and y beside a call or a list are drawn as points.
# Without a y the atomic components go on, for the command to refuse.
.xy.points <- function(x)
{
	if(mode(x) != "list" || !any(names(x) == "x")) return(x)
	if(any(names(x) == "y")) return(list(x = x$x, y = x$y))
	x[sapply(x, function(v) any(mode(v) == c("numeric", "logical", "character", "complex")))]
}

# The names among col, pch and cex of the arguments (a list) given one
# value per point: a vector of more than one value.  A string of several
# characters given as pch is one plotting character per point as well.
.per.point.names <- function(args)
{
	nm <- names(args)
	if(is.null(nm)) return(character(0))
	keep <- character(0)
	for(a in c("col", "pch", "cex"))
		if(any(nm == a)) {
			v <- args[[a]]
			if(length(v) > 1 || (a == "pch" && is.character(v) && length(v) == 1 && nchar(v) > 1))
				keep <- c(keep, a)
		}
	keep
}

# The points x, y drawn with the parameters given per point (recycled
# along the points): one call of the points command for each combination
# that occurs, in the order of the points' first use.
.points.each <- function(x, y, args, per)
{
	n <- length(x)
	values <- list()
	for(a in per) {
		v <- args[[a]]
		if(a == "pch" && is.character(v) && length(v) == 1) v <- substring(v, 1:nchar(v), 1:nchar(v))
		values[[a]] <- rep(v, length = n)
	}
	key <- do.call("paste", c(values, list(sep = "\r")))
	rest <- args[is.na(match(names(args), c(per, "type")))]
	for(k in unique(key)) {
		take <- key == k
		one <- lapply(values, function(v, take) v[take][1], take)
		do.call(".points.command", c(list(x = x[take], y = y[take], type = "p"), one, rest))
	}
	invisible()
}

# The coordinates of points given as x and y, an x-y structure, or one
# series (against its times, a plain vector against 1..n).
.points.xy <- function(x, y)
{
	if(!is.null(y)) return(list(x = as.double(x), y = as.double(y)))
	if(mode(x) == "list" && any(names(x) == "x")) return(list(x = as.double(x$x), y = as.double(x$y)))
	v <- as.double(as.vector(unclass(x)))
	p <- tsp(x)
	t <- if(is.null(p)) seq(along = v) else p[1] + (seq(along = v) - 1)/p[3]
	list(x = t, y = v)
}

# A page of its own for a picture that lays out its figures itself (par
# fig): a new page when the current one has been drawn on, nothing drawn.
.own.page <- function()
{
	par(new = F)
	plot(0:1, 0:1, type = "n", axes = F, xlab = "", ylab = "")
}

# The given arguments of a call: a list of the named values whose flags
# are true, then the further arguments.
.given.args <- function(values, given, more)
{
	args <- list()
	nm <- names(values)
	for(i in seq(along = values))
		if(given[i]) args[[nm[i]]] <- values[[i]]
	c(args, more)
}

plot <- function(x, ...)
{
	# a clustering from hclust is a list with no class of its own
	if(!missing(x) && is.list(x) && is.null(oldClass(x)) && !is.null(x$merge) && !is.null(x$height)
		&& !is.null(x$order))
		return(plot.hclust(x, ...))
	UseMethod("plot")
}

plot.default <- function(x, y, type = "p", xlim, ylim, log = "", main, sub, xlab, ylab,
	axes = T, ...)
{
	if(missing(x)) stop("argument x is missing")
	if(inherits(x, "formula")) stop("x is a formula: plot takes the vectors themselves, plot(x, y)")
	# an x-y structure is labelled by its own expression on x
	xy <- missing(y) && mode(x) == "list" && any(names(x) == "x")
	if(missing(xlab)) xlab <- if(missing(y) && !xy) "" else deparse(substitute(x))
	if(missing(ylab)) ylab <- if(xy) "" else if(missing(y)) deparse(substitute(x)) else deparse(substitute(y))
	if(xy) x <- .xy.points(x)
	if(missing(xlim) || missing(ylim)) .plot.points.present(x, if(missing(y)) NULL else y)
	if(missing(xlim)) .plot.within.axes(x, "x") else .plot.within.axes(xlim, "xlim")
	if(!missing(ylim)) .plot.within.axes(ylim, "ylim") else if(!missing(y)) .plot.within.axes(y, "y")
	more <- list(...)
	# Parameters given per point: the plot is drawn without them and
	# without its points (lines still broken around them for type "b"),
	# then the points.
	per <- .per.point.names(more)
	letter <- substring(type[1], 1, 1)
	points.per <- length(per) > 0 && any(letter == c("p", "b", "o"))
	if(points.per) {
		frame <- more
		for(a in per) frame[[a]] <- NULL
		if(letter == "b") frame$pch <- " "
		plot.type <- switch(letter, p = "n", b = "b", o = "l")
	}
	else {
		frame <- more
		plot.type <- type
	}
	values <- list(x = x, y = if(missing(y)) NULL else y, type = plot.type,
		xlim = if(missing(xlim)) NULL else xlim, ylim = if(missing(ylim)) NULL else ylim,
		log = log, main = if(missing(main)) NULL else main, sub = if(missing(sub)) NULL else sub,
		xlab = xlab, ylab = ylab, axes = axes)
	given <- c(T, !missing(y), T, !missing(xlim), !missing(ylim),
		nchar(log) > 0, !missing(main), !missing(sub), T, T, T)
	do.call(".plot.command", .given.args(values, given, frame))
	if(points.per) {
		at <- .points.xy(x, if(missing(y)) NULL else y)
		.points.each(at$x, at$y, more, per)
	}
	invisible()
}

# Plain vectors to be plotted, whose ranges are to set the axes, must give
# at least one point with both coordinates present.
.plot.points.present <- function(x, y)
{
	plain <- function(v) any(mode(v) == c("numeric", "logical")) && is.null(dim(v)) &&
		is.null(oldClass(v))
	if(!plain(x) || !(is.null(y) || plain(y))) return()
	if(length(x) == 0 || !is.null(y) && length(y) == 0)
		.dev.stop(paste("no points to plot:", if(length(x) == 0) "x" else "y", "is empty"))
	if(!is.null(y) && length(y) != length(x)) return()
	present <- !is.na(x)
	if(!is.null(y)) present <- present & !is.na(y)
	if(!any(present))
		.dev.stop(if(is.null(y)) "no points to plot: every value of x is missing"
			else "no points to plot: x or y is missing at every point")
}

# The axes of a plot hold numbers of single precision: finite values of a
# vector (or limits) past 1e38 in size would put their ends out of range.
.plot.within.axes <- function(v, what)
{
	if(!any(mode(v) == c("numeric", "logical")) || !is.null(oldClass(v))) return()
	v <- abs(as.vector(v))
	if(any(v > 1e38 & v < Inf, na.rm = T))
		.dev.stop(paste(what, "has values beyond 1e38 in size, more than the axes of a plot can show"))
}

# The points or lines of x against y (or of one series against its times)
# added to the current plot.  The command is called directly rather than
# through do.call, whose call object would copy the data vectors.
points <- function(x, y, type = "p", ...)
{
	if(missing(x)) stop("argument x is missing")
	if(missing(y) || is.null(y)) x <- .xy.points(x)
	per <- .per.point.names(list(...))
	if(length(per) && any(substring(type[1], 1, 1) == c("p", "b", "o"))) {
		xy <- .points.xy(x, if(missing(y)) NULL else y)
		letter <- substring(type[1], 1, 1)
		if(letter != "p") {
			frame <- list(...)
			for(a in per) frame[[a]] <- NULL
			if(letter == "b") frame$pch <- " "
			do.call(".points.command", c(list(x = xy$x, y = xy$y, type = if(letter == "b") "b" else "l"),
				frame))
		}
		return(.points.each(xy$x, xy$y, list(...), per))
	}
	invisible(if(missing(y) || is.null(y)) .points.command(x = x, type = type, ...)
		else .points.command(x = x, y = y, type = type, ...))
}

lines <- function(x, y, type = "l", ...)
{
	if(missing(x)) stop("argument x is missing")
	# a survival curve adds its steps
	if(inherits(x, "survfit")) return(lines.survfit(x, ...))
	if(missing(y) || is.null(y)) x <- .xy.points(x)
	invisible(if(missing(y) || is.null(y)) .lines.command(x = x, type = type, ...)
		else .lines.command(x = x, y = y, type = type, ...))
}

# Titles and labels in the margins where there is room; with axes true
# also the standard axes and the box.
title <- function(main, sub, xlab, ylab, axes = F, ...)
{
	values <- list(main = if(missing(main)) NULL else main, sub = if(missing(sub)) NULL else sub,
		xlab = if(missing(xlab)) NULL else xlab, ylab = if(missing(ylab)) NULL else ylab,
		axes = axes)
	given <- c(!missing(main), !missing(sub), !missing(xlab), !missing(ylab), T)
	do.call(".title.command", .given.args(values, given, list(...)))
}

# The two standard axes and the box of the current plot.
axes <- function(...)
	do.call(".axes.command", list(...))

# The box around the plot region alone.
box <- function(...)
	invisible(do.call(".axes.command", c(list(xaxt = "n", yaxt = "n"), list(...))))

# ---- graphical parameters ----

.par.command <- function(...) .S(par(...))
.query.command <- function(...) .S(query(...))

# The names query knows, in its order.
.par.names <- c("1em", "acc", "adj", "bty", "cex", "cin", "col", "cra", "crt", "csi", "cxy",
	"dev", "din", "err", "exp", "fig", "fin", "font", "frm", "fty", "lab", "las", "lty", "lwd",
	"mai", "mar", "mex", "mfcol", "mfg", "mfrow", "mgp", "mkh", "new", "oma", "omd", "omi",
	"omo", "pch", "pin", "plt", "pty", "rsz", "smo", "srt", "tck", "tsp", "uin", "usr", "xaxp",
	"xaxs", "xaxt", "xpd", "yaxp", "yaxs", "yaxt", "ask")

# The values of graphical parameters: the value alone for one name, else a
# list named by the names.
query <- function(...)
	.query.command(...)

# The values of the named parameters, always as a named list.
.par.values <- function(names)
{
	if(length(names) == 0) return(list())
	value <- .query.command(names)
	if(length(names) == 1) {
		value <- list(value)
		names(value) <- names
	}
	value
}

# par() gives every parameter as a list; par("usr") one value; par(mfrow =
# c(2, 2)) or par(a list) sets them and gives the old values invisibly, so
# that op <- par(...); par(op) puts them back.
par <- function(...)
{
	args <- list(...)
	if(length(args) == 0) return(.par.values(.par.names))
	nm <- names(args)
	if(is.null(nm)) nm <- rep("", length(args))
	asked <- T
	for(i in seq(along = args))
		if(nm[i] != "" || !is.character(args[[i]])) asked <- F
	if(asked) return(.query.command(...))
	set <- character(0)
	for(i in seq(along = args))
		if(nm[i] != "") set <- c(set, nm[i])
		else if(is.list(args[[i]])) set <- c(set, names(args[[i]]))
	old <- .par.values(unique(set[match(set, .par.names, 0) > 0]))
	.par.command(...)
	invisible(old)
}

# ---- adding to the current plot ----

.text.command <- function(...) .S(text(...))
.mtext.command <- function(...) .S(mtext(...))
.polygon.command <- function(...) .S(polygon(...))
.segments.command <- function(...) .S(segments(...))
.arrows.command <- function(...) .S(arrows(...), "segments")
.axis.command <- function(...) .S(axis(...))

# Labels at points: strings, numbers, or the points' sequence numbers.
# Objects with a method of their own (a fitted tree) are labelled by it.
text <- function(x, ...)
{
	if(missing(x)) stop("argument x is missing")
	UseMethod("text")
}

text.default <- function(x, y, labels, col, cex, ...)
{
	if(missing(x)) stop("argument x is missing")
	given <- c(T, !missing(y), !missing(labels), !missing(col), !missing(cex))
	values <- list(x = x, y = if(given[2]) y, labels = if(given[3]) labels,
		col = if(given[4]) col, cex = if(given[5]) cex)
	# When x holds the points (components x and y), a second argument
	# without a third is the labels.
	if(is.list(x) && any(names(x) == "x") && given[2] && !given[3]) {
		values$labels <- values$y
		given[2:3] <- c(F, T)
	}
	invisible(do.call(".text.command", .given.args(values, given, list(...))))
}

# Text in a margin of the plot, or in the outer margin.
mtext <- function(text, side = 3, line = 0, outer = F, at, ...)
{
	values <- list(text = text, side = side, line = line, outer = outer,
		at = if(missing(at)) NULL else at)
	invisible(do.call(".mtext.command", .given.args(values, c(T, T, T, T, !missing(at)), list(...))))
}

# Filled or shaded polygons, separated by NA pairs.
polygon <- function(x, y, density = -1, angle = 45, border = T, col, ...)
{
	if(missing(x)) stop("argument x is missing")
	values <- list(x = x, y = if(missing(y)) NULL else y, density = density, angle = angle,
		border = border, col = if(missing(col)) NULL else col)
	given <- !c(F, missing(y), missing(density), missing(angle), missing(border),
		missing(col))
	invisible(do.call(".polygon.command", .given.args(values, given, list(...))))
}

# Segments from (x1, y1) to (x2, y2).  The arguments go to the command as
# given, so that it matches (and reports) them itself.
segments <- function(...)
	invisible(.segments.command(...))

# Segments with a head at the (x2, y2) end: arrows(x1, y1, x2, y2, size =
# 0.2, open = F, rel = F, ...), size inches across (with rel true the
# fraction of each arrow's length); an open head is two wings.
arrows <- function(...)
	invisible(.arrows.command(...))

# One axis: the plot's own for the side, or ticks at positions, a
# normal-probability axis (distn = "normal"), moved by line, pos or outer.
axis <- function(side, at, labels = T, ticks = T, distn, line, pos, outer = F, ...)
{
	if(missing(side)) stop("argument side is missing")
	values <- list(side = side, at = if(missing(at)) NULL else at, labels = labels,
		ticks = ticks, distn = if(missing(distn)) NULL else distn,
		line = if(missing(line)) NULL else line, pos = if(missing(pos)) NULL else pos,
		outer = outer)
	given <- !c(F, missing(at), missing(labels), F, missing(distn), missing(line),
		missing(pos), F)
	invisible(do.call(".axis.command", .given.args(values, given, list(...))))
}

# Straight lines across the plot: intercept a and slope b (or the first two
# coefficients of coef or of the fit reg, which may also come as a, the way
# users write abline(fit)), horizontal lines at h, vertical lines at v.  A fit
# of a slope alone gives a line through the origin, of an intercept alone a
# level line.  On a logarithmic side the ends are given in data units; a
# sloped line there is a curve, drawn in many short pieces.
abline <- function(a, b, h, v, reg, coef, ...)
{
	# the query itself, so that a missing device is reported under abline's call
	u <- .query.command("usr")
	xlog <- .query.command("xaxt") == "l"
	ylog <- .query.command("yaxt") == "l"
	ux <- if(xlog) 10^u[1:2] else u[1:2]
	uy <- if(ylog) 10^u[3:4] else u[3:4]
	# missing() answers for the call, so what was given is kept in flags
	fit <- if(!missing(reg)) reg else if(!missing(a) && mode(a) == "list") a
	line <- !missing(a) || !missing(coef) || !is.null(fit)
	if(!is.null(fit)) {
		# the argument coef hides the generic here, so it is called from the top
		cf <- eval(call("coef", fit), local = F)
		if(!is.numeric(cf) || length(cf) < 1 || length(cf) > 2)
			stop("the fit given as reg or a must have one or two coefficients (intercept and slope)")
		cf <- if(length(cf) == 2) cf
			else if(identical(names(cf), "(Intercept)")) c(cf, 0)
			else c(0, cf)
		a <- cf[1]
		b <- cf[2]
	}
	else if(!missing(coef)) {
		a <- coef[1]
		b <- coef[2]
	}
	else if(!missing(a) && missing(b)) {
		b <- a[2]
		a <- a[1]
	}
	# the commands themselves, so that their messages name abline's call
	if(line) {
		if(xlog || ylog) {
			x <- if(xlog) 10^seq(u[1], u[2], length = 201) else seq(u[1], u[2], length = 201)
			.lines.command(x = x, y = a + b * x, type = "l", ...)
		}
		else .segments.command(ux[1], a + b * ux[1], ux[2], a + b * ux[2], ...)
	}
	if(!missing(h)) .segments.command(ux[1], h, ux[2], h, ...)
	if(!missing(v)) .segments.command(v, uy[1], v, uy[2], ...)
	invisible()
}
