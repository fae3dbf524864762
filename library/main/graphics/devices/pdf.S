# The PDF device: pdf.graph opens a device whose pages are written as a PDF
# document to a file, to the standard input of a command, or into memory, the
# whole document then assigned to an S object (a character string) when the
# device is closed.

# paper: "letter", "a4", "legal" or the width and height in inches.
# region: the imageable region in inches (left, bottom, right, top), by
# default half an inch inside the paper.  width and height 0 fill the region.
# colors: grey levels (grey = T) or rows of red, green and blue, each in 0..1;
# by default seven colours (ten grey levels) and white.  The four maps
# give the colour numbers that col 1, 2, ... of images, text, polygons
# and lines select; by default every colour but the background, which is
# the last colour of the table unless given.
pdf.graph <- function(file = "Splot.pdf", width = 0, height = 0, paper = "letter", region, pointsize = 0,
	font = 1, colors, grey = F, image.colors, text.colors, fill.colors, line.colors, background,
	command, object)
{
	how <- 0
	target <- file
	if(!missing(command)) {
		if(!missing(file) || !missing(object)) stop("give only one of file, command and object")
		.pdf.check.string(command, "command")
		how <- 1
		target <- command
	}
	else if(!missing(object)) {
		if(!missing(file)) stop("give only one of file, command and object")
		.pdf.check.string(object, "object")
		how <- 2
		target <- object
	}
	else {
		.pdf.check.string(file, "file")
		.dev.output.file(file)
	}
	if(is.character(paper)) {
		if(length(paper) != 1) stop("paper must be one of \"letter\", \"a4\", \"legal\" or two sizes in inches")
		sizes <- switch(paper, letter = c(8.5, 11), a4 = c(8.27, 11.69), legal = c(8.5, 14))
		if(is.null(sizes)) stop(paste("paper must be one of \"letter\", \"a4\", \"legal\", not", paper))
		paper <- sizes
	}
	else .pdf.check.numbers(paper, "paper", 2, positive = T)
	if(missing(region)) region <- c(0.5, 0.5, paper[1] - 0.5, paper[2] - 0.5)
	.pdf.check.numbers(region, "region", 4)
	.pdf.check.numbers(width, "width", 1)
	.pdf.check.numbers(height, "height", 1)
	.pdf.check.numbers(pointsize, "pointsize", 1)
	.pdf.check.numbers(font, "font", 1)
	if(!is.logical(grey) || length(grey) != 1 || is.na(grey)) stop("grey must be T or F")
	if(missing(colors))
		colors <- if(grey) c(0.0, 0.6, 0.3, 0.9, 0.4, 0.7, 0.1, 0.5, 0.8, 0.2, 1.0)
			else c(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1)
	else {
		if(!is.numeric(colors) || length(colors) < 1 || any(is.na(colors)) || any(colors < 0) || any(colors > 1))
			stop("colors must be numbers from 0 to 1")
		if(!grey) {
			if(is.matrix(colors)) {
				if(ncol(colors) != 3) stop("colors must have three columns (red, green, blue)")
				colors <- t(colors)
			}
			else if(length(colors) %% 3 != 0) stop("colors must hold red, green and blue for each colour")
		}
	}
	ncolors <- if(grey) length(colors) else length(colors) %/% 3
	if(missing(background)) background <- ncolors
	.pdf.check.map(background, "background", ncolors, 1)
	others <- if(ncolors > 1) seq(1, ncolors - 1) else 1
	if(missing(image.colors)) image.colors <- others
	if(missing(text.colors)) text.colors <- others
	if(missing(fill.colors)) fill.colors <- others
	if(missing(line.colors)) line.colors <- others
	.pdf.check.map(image.colors, "image.colors", ncolors)
	.pdf.check.map(text.colors, "text.colors", ncolors)
	.pdf.check.map(fill.colors, "fill.colors", ncolors)
	.pdf.check.map(line.colors, "line.colors", ncolors)
	.C("S_pdf", as.character(target), as.integer(how), as.double(width), as.double(height),
		as.double(region), as.double(paper), as.double(pointsize), as.integer(font),
		as.integer(if(grey) 1 else 0), as.double(colors), as.integer(ncolors),
		as.integer(text.colors), length(text.colors), as.integer(fill.colors), length(fill.colors),
		as.integer(line.colors), length(line.colors), as.integer(image.colors), length(image.colors),
		as.integer(background))
	invisible(dev.cur())
}

.pdf.check.string <- function(value, name)
{
	if(!is.character(value) || length(value) != 1 || is.na(value) || nchar(value) == 0)
		.dev.stop(paste(name, "must be one non-empty character string"))
	invisible()
}

.pdf.check.numbers <- function(value, name, n, positive = F)
{
	if(!is.numeric(value) || length(value) != n || any(is.na(value)) || any(abs(value) == Inf))
		.dev.stop(paste(name, "must be", if(n == 1) "one finite number" else paste(n, "finite numbers")))
	if(n == 1 && name != "font" && value < 0) .dev.stop(paste(name, "must not be negative"))
	if(positive && any(value <= 0)) .dev.stop(paste(name, "must be positive"))
	invisible()
}

.pdf.check.map <- function(value, name, ncolors, n = 0)
{
	if(!is.numeric(value) || length(value) < 1 || (n > 0 && length(value) != n) || any(is.na(value)))
		.dev.stop(paste(name, "must be", if(n == 1) "one colour number" else "colour numbers"))
	bad <- value < 1 | value > ncolors | value != round(value)
	if(any(bad)) {
		k <- seq(along = value)[bad][1]
		.dev.stop(paste(name, " ", if(n == 1) "is " else paste("entry ", k, " is ", sep = ""), value[k],
			", not a colour number from 1 to ", ncolors, sep = ""))
	}
	invisible()
}
