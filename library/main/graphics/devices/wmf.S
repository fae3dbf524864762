# The placeable Windows metafile device: wmf.graph opens a device whose
# every page becomes one metafile named from the template (the first run of
# "#" holds the page number, existing files are skipped).  Colours are rows
# of red, green, blue (0-255); the maps give, for each col, the row used by
# text, polygons, lines and image cells.

wmf.graph <- function(file = "plot###.wmf", width = 8, height = 6, pointsize = 0, fonts = character(0),
	colors = integer(0), text.colors = integer(0), polygon.colors = integer(0),
	line.colors = integer(0), image.colors = integer(0), background = 1, fill.background = F,
	width.unit = 15, height.factor = 0.8)
{
	if(!is.character(file) || length(file) != 1 || is.na(file) || nchar(file) == 0)
		stop("file must be one non-empty character string")
	# 1000 rasters per inch in 16-bit coordinates
	sizes <- list(width = width, height = height)
	for(what in names(sizes)) {
		v <- sizes[[what]]
		if(!is.numeric(v) || length(v) != 1 || is.na(v) || v < 0.001 || v > 32.767)
			stop(paste(what, "must be one number from 0.001 to 32.767 (inches)"))
	}
	if(!is.numeric(pointsize) || length(pointsize) != 1 || is.na(pointsize) || pointsize < 0)
		stop("pointsize must be one number of at least 0")
	if(!is.character(fonts) || any(is.na(fonts)))
		stop("fonts must be character strings")
	if(!is.numeric(colors) || any(is.na(colors)) || length(colors) %% 3 != 0)
		stop("colors must hold red, green and blue for each colour")
	maps <- list(text.colors = text.colors, polygon.colors = polygon.colors, line.colors = line.colors,
		image.colors = image.colors, background = background)
	for(what in names(maps)) {
		v <- maps[[what]]
		if(!is.numeric(v) || any(is.na(v)))
			stop(paste(what, "must be colour numbers"))
	}
	if(length(background) != 1) stop("background must be one colour number")
	if(!is.logical(fill.background) || length(fill.background) != 1 || is.na(fill.background))
		stop("fill.background must be T or F")
	if(!is.numeric(width.unit) || length(width.unit) != 1 || is.na(width.unit))
		stop("width.unit must be one number")
	if(!is.numeric(height.factor) || length(height.factor) != 1 || is.na(height.factor))
		stop("height.factor must be one number")
	.C("S_wmf", file, as.double(width), as.double(height), 0, 0, as.double(pointsize), fonts, length(fonts), 0,
		as.integer(colors), as.integer(length(colors) %/% 3),
		as.integer(text.colors), length(text.colors), as.integer(polygon.colors), length(polygon.colors),
		as.integer(line.colors), length(line.colors), as.integer(image.colors), length(image.colors),
		as.integer(background), as.integer(fill.background), as.integer(width.unit),
		as.double(height.factor))
	invisible(dev.cur())
}
