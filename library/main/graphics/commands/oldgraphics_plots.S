# Matrix and time-series plots, star plots, images and contours over the
# old-S graphics commands.  Each passes the command only the arguments its
# caller gave, so an omitted one takes the command's own default.

.matplot.command <- function(...) .S(matplot(...))
.matlines.command <- function(...) .S(matlines(...), "matplot")
.matpoints.command <- function(...) .S(matpoints(...), "matplot")
.tsplot.command <- function(...) .S(tsplot(...))
.tslines.command <- function(...) .S(tslines(...))
.tspoints.command <- function(...) .S(tspoints(...), "tslines")
.stars.command <- function(...) .S(stars(...))
.xstars.command <- function(...) .S(xstars(...))
.image.command <- function(...) .S(image(...))
.contour.command <- function(...) .S(contour(...))

# The columns of x against the columns of y; y alone is plotted against
# its row numbers.
.matrix.args <- function(x, y, type, lty, pch, col, given.pch, more)
{
	if(is.null(y)) {
		y <- x
		x <- seq(length = if(is.matrix(y)) nrow(y) else length(y))
	}
	values <- list(x = x, y = y, type = type, pch = if(given.pch) pch else NULL, lty = lty, col = col)
	.given.args(values, c(T, T, T, given.pch, T, T), more)
}

matplot <- function(x, y, type = "p", lty = 1:5, pch, col = 1:4, log = "", xlim, ylim, ...)
{
	if(missing(x)) stop("argument x is missing")
	given.pch <- !missing(pch)
	args <- .matrix.args(x, if(missing(y)) NULL else y, type, lty, if(given.pch) pch else NULL, col,
		given.pch, list())
	values <- list(log = log, xlim = if(missing(xlim)) NULL else xlim, ylim = if(missing(ylim)) NULL else ylim)
	args <- c(args, .given.args(values, c(nchar(log) > 0, !missing(xlim), !missing(ylim)), list(...)))
	invisible(do.call(".matplot.command", args))
}

matlines <- function(x, y, type = "l", lty = 1:5, pch, col = 1:4, ...)
{
	if(missing(x)) stop("argument x is missing")
	invisible(do.call(".matlines.command", .matrix.args(x, if(missing(y)) NULL else y, type, lty,
		if(missing(pch)) NULL else pch, col, !missing(pch), list(...))))
}

matpoints <- function(x, y, type = "p", lty = 1:5, pch, col = 1:4, ...)
{
	if(missing(x)) stop("argument x is missing")
	invisible(do.call(".matpoints.command", .matrix.args(x, if(missing(y)) NULL else y, type, lty,
		if(missing(pch)) NULL else pch, col, !missing(pch), list(...))))
}

# Series against one common time axis; every unnamed argument is a series.
tsplot <- function(..., type = "l", pch, lty, col, log = "", ylim)
{
	values <- list(type = type, pch = if(missing(pch)) NULL else pch, lty = if(missing(lty)) NULL else lty,
		col = if(missing(col)) NULL else col, log = log, ylim = if(missing(ylim)) NULL else ylim)
	given <- c(T, !missing(pch), !missing(lty), !missing(col), nchar(log) > 0, !missing(ylim))
	invisible(do.call(".tsplot.command", .given.args(values, given, list(...))))
}

.ts.add <- function(command, type, pch, lty, col, given, more)
{
	values <- list(type = type, pch = pch, lty = lty, col = col)
	invisible(do.call(command, .given.args(values, given, more)))
}

tslines <- function(..., type = "l", pch, lty, col)
	.ts.add(".tslines.command", type, if(missing(pch)) NULL else pch, if(missing(lty)) NULL else lty,
		if(missing(col)) NULL else col, c(T, !missing(pch), !missing(lty), !missing(col)), list(...))

tspoints <- function(..., type = "p", pch, lty, col)
	.ts.add(".tspoints.command", type, if(missing(pch)) NULL else pch, if(missing(lty)) NULL else lty,
		if(missing(col)) NULL else col, c(T, !missing(pch), !missing(lty), !missing(col)), list(...))

# One star per row of x, each in its own figure, page after page.  A
# logical radius draws the rays (code 1) or marks the centres only (0).
stars <- function(x, full = T, scale = T, radius = T, type = "l", labels, head, max, byrow = F, nrow, ncol, ...)
{
	if(missing(x)) stop("argument x is missing")
	if(missing(head)) head <- deparse(substitute(x))
	if(is.logical(radius)) radius <- if(radius) 1 else 0
	values <- list(x = x, full = full, scale = scale, radius = radius, type = type,
		labels = if(missing(labels)) NULL else labels, head = head, max = if(missing(max)) NULL else max,
		byrow = byrow, nrow = if(missing(nrow)) NULL else nrow, ncol = if(missing(ncol)) NULL else ncol)
	given <- c(T, T, T, T, T, !missing(labels), T, !missing(max), T, !missing(nrow), !missing(ncol))
	invisible(do.call(".stars.command", .given.args(values, given, list(...))))
}

# The key star: row `sample` of x in the current figure, each ray labelled
# with its column's label.
xstars <- function(x, full = T, scale = T, radius = T, type = "l", collab, sample = 1, ...)
{
	if(missing(x)) stop("argument x is missing")
	if(missing(collab) && !is.null(dimnames(x)[[2]])) collab <- dimnames(x)[[2]]
	values <- list(x = x, full = full, scale = scale, radius = radius, type = type,
		collab = if(missing(collab)) NULL else collab, sample = sample)
	invisible(do.call(".xstars.command", .given.args(values, c(T, T, T, T, T, !missing(collab), T), list(...))))
}

# The grid of a matrix alone: its row and column numbers.
.grid.args <- function(x, y, z, xyz)
{
	if(xyz) return(list(x = x))
	if(is.null(z)) {
		z <- x
		x <- seq(length = nrow(as.matrix(z)))
		y <- seq(length = ncol(as.matrix(z)))
	}
	list(x = x, y = y, z = z)
}

.is.xyz <- function(x) is.list(x) && !is.null(x$y)

# The heights of a grid whose range is to be found must include a finite one.
.grid.heights <- function(args)
{
	z <- if(is.null(args$z)) args$x$z else args$z
	if(any(mode(z) == c("numeric", "logical")) && length(z) && !any(is.finite(z)))
		.dev.stop(paste("z has no finite values: all", length(z), "are", if(all(is.na(z))) "missing"
			else "missing or infinite"))
}

image <- function(x, y, z, zlim, add = F, xlim, ylim, scr, ...)
{
	if(missing(x)) stop("argument x is missing")
	xyz <- missing(z) && .is.xyz(x)
	args <- .grid.args(x, if(missing(y)) NULL else y, if(missing(z)) NULL else z, xyz)
	if(missing(zlim)) .grid.heights(args)
	values <- list(zlim = if(missing(zlim)) NULL else zlim, add = add, xlim = if(missing(xlim)) NULL else xlim,
		ylim = if(missing(ylim)) NULL else ylim, scr = if(missing(scr)) NULL else scr)
	given <- c(!missing(zlim), T, !missing(xlim), !missing(ylim), !missing(scr))
	invisible(do.call(".image.command", c(args, .given.args(values, given, list(...)))))
}

contour <- function(x, y, z, v, nint = 5, add = F, labex, xlim, ylim, ...)
{
	if(missing(x)) stop("argument x is missing")
	xyz <- missing(z) && .is.xyz(x)
	args <- .grid.args(x, if(missing(y)) NULL else y, if(missing(z)) NULL else z, xyz)
	if(missing(v)) .grid.heights(args)
	values <- list(v = if(missing(v)) NULL else v, nint = nint, add = add,
		labex = if(missing(labex)) NULL else labex, xlim = if(missing(xlim)) NULL else xlim,
		ylim = if(missing(ylim)) NULL else ylim)
	given <- c(!missing(v), T, T, !missing(labex), !missing(xlim), !missing(ylim))
	invisible(do.call(".contour.command", c(args, .given.args(values, given, list(...)))))
}

.symbols.command <- function(...) .S(symbols(...))

# One symbol per point, sized from a row of the matrix of its kind; with
# inches true (or a number) the largest measures that many inches.
symbols <- function(x, y, circles, squares, rectangles, stars, thermometers, boxplots, add = F, inches = T, ...)
{
	if(missing(x)) stop("argument x is missing")
	kinds <- list(circles = if(missing(circles)) NULL else circles,
		squares = if(missing(squares)) NULL else squares,
		rectangles = if(missing(rectangles)) NULL else rectangles,
		stars = if(missing(stars)) NULL else stars,
		thermometers = if(missing(thermometers)) NULL else thermometers,
		boxplots = if(missing(boxplots)) NULL else boxplots)
	given <- !sapply(kinds, is.null)
	if(is.logical(inches)) inches <- if(inches) 1 else 0
	values <- c(list(x = x, y = if(missing(y)) NULL else y), kinds, list(add = add, inches = inches))
	invisible(do.call(".symbols.command", .given.args(values, c(T, !missing(y), given, T, T), list(...))))
}

# The surface z over the grid x by y seen from the eye (in the box whose x
# half extent is 1, y half extent ar and heights 0 to 1), hidden lines
# removed.  The value, invisible, is the view that perspp needs.
persp <- function(z, x, y, eye = c(-6, -8, 5), ar = 1, box = T, ...)
{
	if(missing(z)) stop("argument z is missing")
	if(is.list(z) && !is.null(z$z)) {
		x <- z$x
		y <- z$y
		z <- z$z
	}
	z <- as.matrix(z)
	nx <- nrow(z)
	ny <- ncol(z)
	if(nx < 2 || ny < 2) stop("z must have at least 2 rows and 2 columns")
	if(missing(x)) x <- seq(length = nx)
	if(missing(y)) y <- seq(length = ny)
	if(length(x) != nx || length(y) != ny) stop("x, y and z sizes do not match")
	if(length(eye) != 3 || any(is.na(eye))) stop("eye must hold three values")
	if(length(ar) != 1 || is.na(ar) || ar <= 0) stop("ar must be one positive number")
	if(all(is.na(z))) stop("z has no values to draw: all are missing")
	if(any(abs(z) == Inf, na.rm = T))
		stop("z holds infinite values: the surface's heights must be finite (or NA, left out)")
	zr <- range(z, na.rm = T)
	zs <- if(zr[2] > zr[1]) (z - zr[1])/(zr[2] - zr[1]) else z - zr[1] + 0.5
	xlen <- 1
	ylen <- as.double(ar)
	plot(0:1, 0:1, type = "n", axes = F, xlab = "", ylab = "", ...)
	pin <- par("pin")
	width <- 1000
	height <- round(1000 * pin[2]/pin[1])
	v <- .C("vantag_", z = as.single(zs), nx, ny, nrow = integer(1), ncol = integer(1),
		ex = as.single(eye[1]), ey = as.single(eye[2]), quad = 1, as.single(xlen), as.single(ylen),
		NAOK = T)
	turns <- (v$quad - 1) %% 4
	if(turns %% 2 == 1) {
		h <- xlen
		xlen <- ylen
		ylen <- h
	}
	.C("persp_", v$z, as.single(xlen), as.single(ylen), v$ex, v$ey, as.single(eye[3]), v$nrow, v$ncol,
		as.integer(width), as.integer(height), NAOK = T)
	view <- list(xlim = range(x), ylim = range(y), zlim = zr, xlen = xlen, ylen = ylen, turns = turns)
	if(box) .persp.box(view, eye, ar)
	invisible(view)
}

# The faces of the data's box that turn away from the eye, drawn behind
# the net: the floor (the ceiling for an eye below the surface) and the
# walls on the far side in x and in y, each edge once.
.persp.box <- function(view, eye, ar)
{
	xl <- view$xlim
	yl <- view$ylim
	zl <- view$zlim
	if(diff(zl) == 0) zl <- zl + c(-0.5, 0.5)
	# the faces from the eye's side of each pair: the far one is the other
	far.x <- if(eye[1] < -1) xl[2] else if(eye[1] > 1) xl[1] else NA
	far.y <- if(eye[2] < -ar) yl[2] else if(eye[2] > ar) yl[1] else NA
	far.z <- if(eye[3] > 1) zl[1] else if(eye[3] < 0) zl[2] else NA
	edges <- NULL
	if(!is.na(far.z))
		edges <- rbind(edges, rbind(c(xl[1], yl[1], far.z), c(xl[2], yl[1], far.z)),
			rbind(c(xl[2], yl[1], far.z), c(xl[2], yl[2], far.z)),
			rbind(c(xl[2], yl[2], far.z), c(xl[1], yl[2], far.z)),
			rbind(c(xl[1], yl[2], far.z), c(xl[1], yl[1], far.z)))
	if(!is.na(far.x))
		edges <- rbind(edges, rbind(c(far.x, yl[1], zl[1]), c(far.x, yl[1], zl[2])),
			rbind(c(far.x, yl[2], zl[1]), c(far.x, yl[2], zl[2])),
			rbind(c(far.x, yl[1], zl[2]), c(far.x, yl[2], zl[2])))
	if(!is.na(far.y))
		edges <- rbind(edges, rbind(c(xl[1], far.y, zl[1]), c(xl[1], far.y, zl[2])),
			rbind(c(xl[2], far.y, zl[1]), c(xl[2], far.y, zl[2])),
			rbind(c(xl[1], far.y, zl[2]), c(xl[2], far.y, zl[2])))
	if(is.null(edges)) return(invisible())
	# each edge once: walls share their corner edges with each other
	key <- paste(format(edges[, 1]), format(edges[, 2]), format(edges[, 3]))
	pairs <- matrix(seq(length = nrow(edges)), 2)
	names <- character(ncol(pairs))
	for(k in seq(along = names)) names[k] <- paste(sort(key[pairs[, k]]), collapse = "|")
	pairs <- pairs[, !duplicated(names), drop = F]
	p <- perspp(edges[, 1], edges[, 2], edges[, 3], view)
	segments(p$x[pairs[1, ]], p$y[pairs[1, ]], p$x[pairs[2, ]], p$y[pairs[2, ]])
	invisible()
}

# Points of the data space projected into the view of the last persp:
# user coordinates that points or lines can draw.
perspp <- function(x, y, z, view)
{
	if(missing(view)) stop("argument view is missing: give the value of persp")
	if(length(x) != length(y) || length(x) != length(z)) stop("x, y and z must have the same length")
	half <- if(view$turns %% 2 == 1) c(view$ylen, view$xlen) else c(view$xlen, view$ylen)
	X <- (x - view$xlim[1])/diff(view$xlim) * 2 * half[1] - half[1]
	Y <- (y - view$ylim[1])/diff(view$ylim) * 2 * half[2] - half[2]
	Z <- if(diff(view$zlim) > 0) (z - view$zlim[1])/diff(view$zlim) else z - view$zlim[1] + 0.5
	turns <- view$turns
	if(turns == 1) {
		h <- X
		X <- -Y
		Y <- h
	}
	else if(turns == 2) {
		X <- -X
		Y <- -Y
	}
	else if(turns == 3) {
		h <- X
		X <- Y
		Y <- -h
	}
	n <- length(x)
	r <- .C("perspp_", as.single(X), as.single(Y), as.single(Z), n, iu = integer(n), iv = integer(n), NAOK = T)
	list(x = r$iu, y = r$iv)
}

# The scatter plots of every pair of columns of x in square panels of one
# size that nearly touch, centred on the page, the labels filling the boxes
# of the diagonal, the axes along the outside of the array on alternate
# sides at the page's own character size, main once above them all.  Each
# panel is a figure of its own (fig), whose margins are the room of the
# axes on the outside of the array; the layout is put back afterwards.
pairs <- function(x, labels, main, ...)
{
	if(missing(x)) stop("argument x is missing")
	x <- as.matrix(x)
	if(!any(mode(x) == c("numeric", "logical")))
		stop(paste("x must be numeric (a matrix, or a data frame of numeric variables), not",
			mode(x)))
	p <- ncol(x)
	if(p < 2) stop("pairs needs at least 2 columns")
	if(missing(labels)) {
		labels <- dimnames(x)[[2]]
		if(is.null(labels)) labels <- paste("var", seq(length = p))
	}
	if(length(labels) != p) stop("labels must hold one label per column")
	if(!missing(main) && (!is.character(main) || length(main) != 1))
		stop("main must be one character string")
	op <- par(mfrow = c(1, 1), fig = c(0, 1, 0, 1), mai = par("mai"), cex = par("cex"))
	# the page counts as drawn in, so that the next plot starts a new one
	on.exit({
		par(op)
		par(new = F)
	})
	.own.page()
	# In inches: the room of an axis, the gap between panels, the side of
	# a panel, and the array's lower left corner.
	din <- par("din")
	room <- 2.5 * par("csi")
	gap <- 0.04
	top <- room * if(missing(main)) 1 else 2.5
	side <- min((din[1] - 2 * room - (p - 1) * gap) / p, (din[2] - room - top - (p - 1) * gap) / p)
	x0 <- (din[1] - p * side - (p - 1) * gap) / 2
	y0 <- room + (din[2] - room - top - p * side - (p - 1) * gap) / 2
	for(i in 1:p)
		for(j in 1:p) {
			left <- x0 + (j - 1) * (side + gap)
			bottom <- y0 + (p - i) * (side + gap)
			# the margins: room on the outside of the array, and inside
			# half of it, so that labels at the panels' ends are not cut
			# (the figures overlap, their panels do not)
			inside <- room / 2
			mai <- c(if(i == p) room else inside, if(j == 1) room else inside, if(i == 1) room else inside,
				if(j == p) room else inside)
			fig <- c(left - mai[2], left + side + mai[4], bottom - mai[1], bottom + side + mai[3]) /
				din[c(1, 1, 2, 2)]
			par(fig = fig, mai = mai, new = T)
			if(i == j) {
				plot(0:1, 0:1, type = "n", axes = F, xlab = "", ylab = "")
				fit <- min(0.8 * side / (nchar(labels[i]) * par("cin")[1]), 0.35 * side / par("cin")[2])
				text(0.5, 0.5, labels[i], cex = fit)
			}
			else plot(x[, j], x[, i], axes = F, xlab = "", ylab = "", ...)
			# the frame alone: its margins have no room for the axes it is not asked to draw
			box(err = -1)
			if(i == 1 && j %% 2 == 0) axis(3)
			if(i == p && j %% 2 == 1) axis(1)
			if(j == 1 && i %% 2 == 0) axis(2)
			if(j == p && i %% 2 == 1) axis(4)
		}
	if(!missing(main)) {
		par(fig = c(0, 1, (y0 + p * side + (p - 1) * gap + room) / din[2], 1), mai = rep(0, 4), new = T)
		plot(0:1, 0:1, type = "n", axes = F, xlab = "", ylab = "")
		text(0.5, 0.4, main, cex = 1.5)
	}
	invisible()
}

.faces.command <- function(...) .S(faces(...))

# One face per row of x, up to 15 columns driving the features in the
# order `which` gives, each face in its own figure, page after page.
faces <- function(x, which, labels, head, max, nrow, ncol, fill = T, scale = T, byrow = F)
{
	if(missing(x)) stop("argument x is missing")
	if(missing(head)) head <- deparse(substitute(x))
	values <- list(x = x, which = if(missing(which)) NULL else which,
		labels = if(missing(labels)) NULL else labels, head = head, max = if(missing(max)) NULL else max,
		nrow = if(missing(nrow)) NULL else nrow, ncol = if(missing(ncol)) NULL else ncol, fill = fill,
		scale = scale, byrow = byrow)
	given <- c(T, !missing(which), !missing(labels), T, !missing(max), !missing(nrow), !missing(ncol), T, T, T)
	invisible(do.call(".faces.command", .given.args(values, given, NULL)))
}
