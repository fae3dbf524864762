# Graphics input and the interactive plots over the old-S commands: rdpen
# with locator and identify over it, brush and spin, printgraph with its
# defaults from the environment, and the device modes (textmode,
# graphicsmode, redraw).  Only the arguments a caller gave reach a command;
# the commands match, check and report them.

.rdpen.command <- function(...) .S(rdpen(...))
.brush.command <- function(...) .S(brush(...))
.spin.command <- function(...) .S(spin(...))
.printgraph.command <- function(...) .S(printgraph(...))

# Up to n points marked on the device, drawn while they arrive as type says
# ("n" none, "p" points, "l" lines, "b" broken lines and points, "o" both);
# noclick = T asks once for the pointer's position.  list(x, y) (and n with
# the device's status for noclick), or NULL when no point came.
rdpen <- function(n = 500, type = "n", noclick = F, ...)
{
	if(!is.numeric(n) || length(n) != 1 || is.na(n)) stop("n must be one number")
	if(!is.character(type) || length(type) != 1) stop("type must be one character string")
	if(!is.logical(noclick) || length(noclick) != 1 || is.na(noclick))
		stop("noclick must be T or F")
	z <- .rdpen.command(n = n, type = type, noclick = noclick, ...)
	if(length(z) == 0) invisible(NULL) else z
}

# The positions marked on the current plot, as list(x, y), or NULL when
# none was marked.
locator <- function(n = 500, type = "n")
{
	z <- rdpen(n = n, type = type)
	if(is.null(z)) NULL else list(x = as.double(z$x), y = as.double(z$y))
}

# For each position marked (at most n), the data point nearest to it within
# a quarter inch is labelled (plot = T) and its index kept; a position with
# no point that near, or nearest a point already taken, is passed over.
# The label goes offset character widths from the point on the side the
# pen was (1 below, 2 left, 3 above, 4 right), or with atpen = T at the
# pen itself.  The indices in the order marked; with pos = T the list
# (ind, pos) with the side of each label (0 for one drawn at the pen).
identify <- function(x, y, labels, n, plot = T, atpen = F, offset = 0.5, pos = F, ...)
{
	if(missing(x)) stop("argument x is missing")
	if(missing(y)) {
		if(!is.list(x) || is.null(x$x) || is.null(x$y)) stop("y is missing and x holds no x and y")
		y <- x$y
		x <- x$x
	}
	if(!is.numeric(x) || !is.numeric(y) || length(x) != length(y))
		stop("x and y must be numeric vectors of one length")
	if(missing(labels)) labels <- seq(along = x)
	labels <- as.character(labels)
	if(length(labels) != length(x)) stop("labels must have one value for each point")
	if(missing(n)) n <- length(x)
	if(!is.numeric(n) || length(n) != 1 || is.na(n)) stop("n must be one number")
	if(!is.logical(plot) || length(plot) != 1 || is.na(plot)) stop("plot must be T or F")
	if(!is.logical(atpen) || length(atpen) != 1 || is.na(atpen)) stop("atpen must be T or F")
	if(!is.logical(pos) || length(pos) != 1 || is.na(pos)) stop("pos must be T or F")
	if(!is.numeric(offset) || length(offset) != 1 || is.na(offset)) stop("offset must be one number")
	u <- .query.command("usr")
	pin <- .query.command("pin")
	xlog <- .query.command("xaxt") == "l"
	ylog <- .query.command("yaxt") == "l"
	across <- function(v, log) if(log) log10(v) else v
	back <- function(v, log) if(log) 10^v else v
	px <- across(as.double(x), xlog)
	py <- across(as.double(y), ylog)
	sx <- pin[1]/(u[2] - u[1])
	sy <- pin[2]/(u[4] - u[3])
	cxy <- .query.command("cxy")
	taken <- integer(0)
	sides <- integer(0)
	while(length(taken) < n) {
		p <- rdpen(n = 1)
		if(is.null(p)) break
		ax <- across(p$x, xlog)
		ay <- across(p$y, ylog)
		d <- sqrt(((px - ax) * sx)^2 + ((py - ay) * sy)^2)
		d[is.na(d)] <- Inf
		d[taken] <- Inf
		k <- order(d)[1]
		if(d[k] > 0.25) next
		dx <- (ax - px[k]) * sx
		dy <- (ay - py[k]) * sy
		side <- if(atpen) 0 else if(abs(dx) > abs(dy)) (if(dx > 0) 4 else 2) else (if(dy > 0) 3 else 1)
		taken <- c(taken, k)
		sides <- c(sides, side)
		if(plot) {
			if(side == 0) text(p$x, p$y, labels[k], adj = 0, ...)
			else {
				lx <- px[k] + c(0, -1, 0, 1)[side] * offset * cxy[1]
				ly <- py[k] + c(-1, 0, 1, 0)[side] * offset * cxy[2]
				text(back(lx, xlog), back(ly, ylog), labels[k], adj = c(0.5, 1, 0.5, 0)[side], ...)
			}
		}
	}
	if(pos) list(ind = taken, pos = sides) else taken
}

# The interactive brush plot of the columns of data: each scaled to [-1, 1]
# and labelled (collab, rowlab, or Var j and Case i).  The numbers of the
# cases chosen on the device, or NULL.
brush <- function(data, collab, rowlab, hist = F, spin = T, labex = 0.8, ...)
{
	if(missing(data)) stop("argument data is missing")
	args <- list(data = data, hist = hist, spin = spin, labex = labex)
	if(!missing(collab)) args$collab <- as.character(collab)
	if(!missing(rowlab)) args$rowlab <- as.character(rowlab)
	do.call(".brush.command", c(args, list(...)))
}

# The interactive spin plot of the columns of x, centred and scaled (all by
# one factor when equalscale), with highlight flags per case.
spin <- function(x, collab, highlight, type = "p", equalscale = F, labex = 0.8)
{
	if(missing(x)) stop("argument x is missing")
	args <- list(x = x, type = as.character(type), equalscale = equalscale, labex = labex)
	if(!missing(collab)) args$collab <- as.character(collab)
	if(!missing(highlight)) args$highlight <- highlight
	invisible(do.call(".spin.command", args))
}

# The current device prints or saves its graph with these settings.  Those
# not given come from the environment where it has them (S_PRINT_ORIENTATION,
# S_LASERJET_DPI, S_PRINTGRAPH_METHOD, S_POSTSCRIPT_PRINT_COMMAND,
# S_LASERJET_PRINT_COMMAND), else they go as not given; print defaults to
# T unless a file is named.  debug = T also shows the line sent.  A device
# that cannot print its picture itself (a file device) has it copied into
# the PostScript file named, in the orientation, size and paper given.
printgraph <- function(horizontal, print, dpi, paper, method, command, file, tempfile, maximize,
	width, height, debug = F)
{
	args <- list(debug = .ps.flag(debug, "debug"))
	if(missing(method)) {
		m <- .env.text("envmethod")
		if(m != "") args$method <- m
	} else args$method <- .ps.text(method, "method")
	if(missing(command)) {
		laser <- !is.null(args$method) && is.character(args$method) && args$method[1] == "laserjet"
		cmd <- .env.text(if(laser) "envljcommand" else "envpscommand")
		if(cmd != "") args$command <- cmd
	} else args$command <- .ps.text(command, "command")
	if(missing(horizontal)) {
		h <- .env.int("envhor")
		if(h >= 0) args$horizontal <- h == 1
	} else args$horizontal <- .ps.flag(horizontal, "horizontal")
	if(missing(dpi)) {
		d <- .env.int("envljdpi")
		if(d >= 0) args$dpi <- d
	} else args$dpi <- .ps.size(dpi, "dpi")
	if(!missing(print)) args$print <- .ps.flag(print, "print")
	if(!missing(paper)) args$paper <- .ps.text(paper, "paper")
	if(!missing(file)) args$file <- .ps.text(file, "file")
	if(!missing(tempfile)) args$tempfile <- .ps.text(tempfile, "tempfile")
	if(!missing(maximize)) args$maximize <- .ps.flag(maximize, "maximize")
	if(!missing(width)) args$width <- .ps.size(width, "width")
	if(!missing(height)) args$height <- .ps.size(height, "height")
	# The command checks and encodes the settings (echoing them with
	# debug); a file device, which cannot print, answers copy when a file
	# is named: the picture is copied into it as PostScript, the device
	# staying current.
	copy <- do.call(".printgraph.command", args)
	if(!identical(copy, T)) return(invisible())
	settings <- list(file = args$file)
	if(!missing(horizontal)) settings$horizontal <- args$horizontal
	for(a in c("width", "height", "paper")) if(!is.null(args[[a]])) settings[[a]] <- args[[a]]
	from <- dev.cur()
	do.call("postscript", settings)
	on.exit({
		dev.off()
		dev.set(from)
	})
	dev.copy(from)
	invisible()
}

# Switch a device that has a text and a graphics screen; redraw its picture.
graphicsmode <- function(...) invisible(.S(graphicsmode(...), "textmode"))
textmode <- function(...) invisible(.S(textmode(...), "textmode"))
redraw <- function(...) invisible(.S(redraw(...), "textmode"))
