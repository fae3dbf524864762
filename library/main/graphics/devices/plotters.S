# The plotter-like devices: hpgl() opens an HP-GL pen plotter on a file or
# on the session's standard output, pic() writes troff pictures to a file
# or a command, printer() draws with characters on a file, a command or the
# standard output.  The checks of .ps.flag and .ps.size serve them all.

.plotter.target <- function(file, command, name)
{
	if(!is.character(file) || length(file) != 1 || is.na(file))
		.dev.stop(paste(name, "must be one character string"))
	if(!is.logical(command) || length(command) != 1 || is.na(command))
		.dev.stop("command must be T or F")
	command
}

hpgl <- function(file = "", width = 10, height = 7.5, ask = F, advance = F, pens = 2, velocity = 40,
	rotate = F, escapes = F)
{
	.plotter.target(file, F, "file")
	if(file != "") .dev.output.file(file)
	width <- .ps.size(width, "width")
	height <- .ps.size(height, "height")
	if(width == 0 || height == 0) stop("width and height must be positive")
	ask <- .ps.flag(ask, "ask")
	advance <- .ps.flag(advance, "advance")
	rotate <- .ps.flag(rotate, "rotate")
	escapes <- .ps.flag(escapes, "escapes")
	pens <- .ps.size(pens, "pens")
	velocity <- .ps.size(velocity, "velocity")
	invisible(.C("hpgl", as.single(width), as.single(height), as.integer(ask), as.integer(advance),
		as.integer(pens), as.integer(velocity), as.integer(rotate), file, as.integer(escapes)))
}

pic <- function(file, command = F, width = 6, height = 6, pointsize = 10)
{
	if(missing(file)) stop("file (a file name, or a command with command = T) is required")
	command <- .plotter.target(file, command, "file")
	if(file == "") stop("file must not be empty")
	if(!command) .dev.output.file(file)
	width <- .ps.size(width, "width")
	height <- .ps.size(height, "height")
	pointsize <- .ps.size(pointsize, "pointsize")
	if(width == 0 || height == 0 || pointsize == 0)
		stop("width, height and pointsize must be positive")
	invisible(.C("pic", file, as.integer(command), as.integer(round(1000 * width)),
		as.integer(round(1000 * height)), as.integer(round(pointsize))))
}

printer <- function(width = 80, height = 64, file = "", command = F)
{
	command <- .plotter.target(file, command, "file")
	if(command && file == "") stop("command must name the command to print with")
	if(!command && file != "") .dev.output.file(file)
	width <- .ps.size(width, "width")
	height <- .ps.size(height, "height")
	if(width < 1 || height < 1 || width != round(width) || height != round(height))
		stop("width and height must be whole numbers of characters, at least 1")
	invisible(.C("printer", as.integer(width), as.integer(height), file, as.integer(command)))
}
