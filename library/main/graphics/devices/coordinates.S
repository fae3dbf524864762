# Coordinate services of the current device: image.scale() queries or sets
# the colour range used for images, polygon.matrix() fills the cells of a
# grid each in its own colour, .gr.transform() converts coordinates between
# user and device units, gr.distance() finds the picture's mark nearest
# to a position.

image.scale <- function(range)
{
	if(missing(range)) return(.Internal(image.scale(), "image_scale", T, 0))
	if(!is.numeric(range) || any(is.na(range)))
		stop("argument must be a numeric vector of length 2")
	.Internal(image.scale(range), "image_scale", T, 1)
}

polygon.matrix <- function(x, y, colors)
{
	if(!is.numeric(x) || !is.numeric(y) || length(x) < 2 || length(y) < 2 || any(is.na(c(x, y))))
		stop("x and y must be numeric vectors of at least 2 values, without NA")
	if(!is.numeric(colors) || length(colors) != (length(x) - 1) * (length(y) - 1))
		stop("colors must be numeric, one value per cell: (length(x) - 1) * (length(y) - 1)")
	invisible(.C("polygon_matrix", as.single(x), length(x), as.single(y), length(y), as.single(colors)))
}

.gr.transform <- function(x, y, to.device = T)
{
	r <- .C("gr_transform", as.single(x), as.single(y), length(x), length(y),
		as.integer(if(to.device) 0 else 1))
	list(x = r[[1]], y = r[[2]])
}

# The point of the picture's marks nearest to position (x and y in user
# coordinates): a list of xy (device units), distance (squared, device
# units) and which (its index in the marks' x and y).
gr.distance <- function(picture, position)
.Internal(gr.distance(picture, position), "gr_distance", T, 0)
