# printgraph() hands the current device the settings for printing its
# graph, as one parameter line; the defaults not given come from the
# environment (S_PRINT_ORIENTATION, S_PRINTGRAPH_METHOD, S_LASERJET_DPI,
# S_POSTSCRIPT_PRINT_COMMAND, S_LASERJET_PRINT_COMMAND); a setting left out
# with no default is -1 in the line.  The line is the value, invisibly.

.env.int <- function(routine)
.Fortran(routine, as.integer(0))[[1]]

.env.text <- function(routine)
{
	x <- .Fortran(routine, paste(rep(" ", 256), collapse = ""))[[1]]
	gsub(" +$", "", x)
}

printgraph <- function(file = "", command, horizontal, print.it, resolution, maximize, debug = F,
	width, height, method, paper = "", tmpfile = "")
{
	text1 <- function(x, name, most)
	{
		if(!is.character(x) || length(x) != 1 || is.na(x))
			stop(paste(name, "must be one character string"))
		if(nchar(x) > most) stop(paste(name, "must have at most", most, "characters"))
		x
	}
	flag <- function(x, name) as.integer(.ps.flag(x, name))
	size <- function(x, name) as.integer(trunc(1000 * .ps.size(x, name)))
	file <- text1(file, "file", 128)
	tmpfile <- text1(tmpfile, "tmpfile", 128)
	paper <- text1(paper, "paper", 32)
	if(missing(method)) method <- .env.text("envmethod")
	method <- text1(method, "method", 32)
	if(missing(command))
		command <- .env.text(if(method == "laserjet") "envljcommand" else "envpscommand")
	command <- text1(command, "command", 128)
	hor <- if(missing(horizontal)) .env.int("envhor") else flag(horizontal, "horizontal")
	pr <- if(missing(print.it)) as.integer(file == "" && tmpfile == "") else flag(print.it, "print.it")
	dpi <- if(missing(resolution)) .env.int("envljdpi") else size(resolution, "resolution") %/% 1000
	maxi <- if(missing(maximize)) -1 else flag(maximize, "maximize")
	wide <- if(missing(width)) -1 else size(width, "width")
	high <- if(missing(height)) -1 else size(height, "height")
	values <- c(hor, 0, pr, dpi, maxi, flag(debug, "debug"), wide, high)
	line <- .C("S_printgraph_line", as.integer(values), method, command, file, tmpfile, paper, "")[[7]]
	invisible(.Fortran("zsavez", line, as.integer(nchar(line))))
	invisible(line)
}
