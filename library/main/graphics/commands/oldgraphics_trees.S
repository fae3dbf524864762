# Cluster trees, the plot of a two-way fit, the map of the United States,
# path order of x-y points and text slides, over their old-S commands.
# Only the arguments a caller gave reach a command; the commands match,
# check and report them.

.plclust.command <- function(...) .S(plclust(...))
.labclust.command <- function(...) .S(labclust(...))
.clorder.command <- function(...) .S(clorder(...))
.plotfit.command <- function(...) .S(plotfit(...))
.usa.command <- function(...) .S(usa(...))
.xysort.command <- function(...) .S(xysort(...))
.vu.command <- function(...) .S(vu(...))

# The dendrogram of a tree (merge, height, order as hclust gives them):
# leaves at 1 to n in the order, their lines hanging `hang` of the height
# range below their merge (to 0 when hang is not above 0); unit draws the
# merges at steps 1, 2 ...; level gives merges that could be made together
# one height; heights below hmin are raised to it; square joins members by
# right angles, else by a V.  With plot = F nothing is drawn and the value
# is list(x, y, xn, yn) of the leaves and merges.
plclust <- function(tree, hang = 0.1, unit = F, level = F, hmin = 0, square = T, labels, plot = T, ...)
{
	if(missing(tree)) stop("argument tree is missing")
	if(!is.list(tree)) stop("tree must be a list with merge, height and order")
	if(!is.null(tree$height) && length(tree$height) == 0) stop("The tree has no merges")
	args <- list(tree = tree, hang = hang, unit = unit, level = level, hmin = hmin,
		square = square, plot = plot)
	if(!missing(labels)) args$labels <- labels
	value <- do.call(".plclust.command", c(args, list(...)))
	if(plot) invisible(value) else value
}

# The dendrogram of a clustering from hclust.
plot.hclust <- function(x, ...)
plclust(x, ...)

# Labels written vertically under the points (x, y), ending half a
# character below each; labels = T writes the point numbers, F nothing;
# axis draws the left axis.
labclust <- function(x, y, labels, axis = F, ...)
{
	if(missing(x)) stop("argument x is missing")
	args <- list(x = x)
	if(!missing(y)) args$y <- y
	args$labels <- if(missing(labels)) T else labels
	args$axis <- axis
	invisible(do.call(".labclust.command", c(args, list(...))))
}

# The tree reordered so that at each merge the member with the smaller
# mean of x (one value per leaf) comes first; the order follows.
clorder <- function(tree, x)
{
	if(missing(tree)) stop("argument tree is missing")
	if(missing(x)) stop("argument x is missing")
	if(!is.list(tree)) stop("tree must be a list with merge, height and order")
	if(!is.numeric(x)) stop("x must be numeric")
	if(!is.null(tree$height) && length(tree$height) == 0) stop("The tree has no merges")
	value <- .clorder.command(tree = tree, x = x)
	tree$merge <- value$merge
	tree$height <- as.double(value$height)
	tree$order <- value$order
	tree
}

# The points without a missing coordinate in path order: from the first
# point always on to the nearest one not yet visited; order = T adds the
# input position of each.
xysort <- function(x, y, order = F)
{
	if(missing(x)) stop("argument x is missing")
	if(!is.logical(order) || length(order) != 1 || is.na(order)) stop("order must be T or F")
	if(missing(y)) .xysort.command(x = x, order = order)
	else .xysort.command(x = x, y = y, order = order)
}

# The fitted values grand + row + col of a two-way fit (as twoway or
# median polish give them) as a grid turned by 45 degrees; w bends it by
# the comparison term w * row * col; residuals beyond c are vertical
# strokes (dashed grid, strokes in colour 2); rowlab and collab label the
# lines (Row 1 ..., Col 1 ... by default).
plotfit <- function(fit, w, c, rowlab, collab, grid = T, ylim, ...)
{
	if(missing(fit)) stop("argument fit is missing")
	if(!is.list(fit)) stop("fit must be a list with row, col, grand and resid")
	args <- list(fit = fit, grid = grid)
	if(!missing(w)) args$w <- w
	# The argument c hides the function here: append joins the lists.
	if(!missing(c)) args$c <- c
	if(!missing(rowlab)) args$rowlab <- as.character(rowlab)
	if(!missing(collab)) args$collab <- as.character(collab)
	if(!missing(ylim)) args$ylim <- ylim
	invisible(do.call(".plotfit.command", append(args, list(...))))
}

# The map of the contiguous states: the outline (coast) and the state
# boundaries (states), with fifty two squares west of the coast; in a new
# figure with longitude degrees 0.8 times as long as latitude degrees, or
# added to the current plot.  xlim and ylim (two values each, longitudes of
# either sign) choose the region; records wholly outside it are left out.
usa <- function(states = T, coast = T, add = F, xlim, ylim, fifty = F, ...)
{
	args <- list(states = states, coast = coast, add = add, fifty = fifty)
	if(!missing(xlim)) args$xlim <- xlim
	if(!missing(ylim)) args$ylim <- ylim
	invisible(do.call(".usa.command", c(args, list(...))))
}

# A text page (a slide) from lines of text and formatting commands: .L and
# .S size up and down, .SP space, .CE centre, .B bold copies and .R back,
# .H shadow colour, .C colour, .BL .DL .NL .GL open bullet, diamond,
# numbered and marked lists that .LE closes and .LI marks, .F a stroked
# font ("roman" is built in).  The page fills width by height inches of
# the figure; line is the offset of the bold and shadow copies in inches.
vu <- function(text, indent = 3, width, height, line = 0.015, csize, font)
{
	if(missing(text)) stop("argument text is missing")
	if(!is.character(text)) stop("text must be character")
	if(!is.numeric(line) || length(line) != 1 || is.na(line) || line <= 0)
		stop("line must be one number above 0")
	args <- list(text = text, indent = indent, line = line)
	if(!missing(width)) args$width <- width
	if(!missing(height)) args$height <- height
	if(!missing(csize)) args$csize <- csize
	if(!missing(font)) args$font <- as.character(font)
	invisible(do.call(".vu.command", args))
}
