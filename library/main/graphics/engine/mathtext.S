# Mathematical annotation: mathtext() typesets an S expression as
# mathematical notation on the current device, at a position in fractions
# of the device, and mathtext.margin() in a margin of the plot, as mtext
# places its text.  expr is an expression, a call, a name, a number or a
# string; of an expression only the first element is shown.

.mathtext.expr <- function(expr)
{
	if(mode(expr) == "expression" || is.list(expr)) {
		if(length(expr) < 1) stop("expr must hold at least one expression")
		return(expr)
	}
	if(!(is.call(expr) || is.name(expr) || is.numeric(expr) || is.character(expr)))
		stop("expr must be an expression, a call, a name, a number or a string")
	list(expr)
}

.mathtext.number <- function(value, name)
{
	if(!is.numeric(value) || length(value) != 1 || is.na(value))
		stop(paste(name, "must be one number"))
	as.double(value)
}

mathtext <- function(x, y, expr, srt = 0)
{
	x <- .mathtext.number(x, "x")
	y <- .mathtext.number(y, "y")
	srt <- .mathtext.number(srt, "srt")
	invisible(.Call("smathtext", x, y, .mathtext.expr(expr), NULL, srt))
}

mathtext.margin <- function(expr, side = 3, line = 0, outer = F, at, las = 0)
{
	side <- .mathtext.number(side, "side")
	if(!any(side == c(1, 2, 3, 4))) stop("side must be 1, 2, 3 or 4")
	line <- .mathtext.number(line, "line")
	if(!is.logical(outer) || length(outer) != 1 || is.na(outer)) stop("outer must be T or F")
	las <- .mathtext.number(las, "las")
	if(missing(at)) {
		usr <- par("usr")
		at <- if(side == 1 || side == 3) mean(usr[1:2]) else mean(usr[3:4])
	}
	at <- .mathtext.number(at, "at")
	invisible(.Call("smmathtext", .mathtext.expr(expr), side, line, as.double(outer), at, las))
}
