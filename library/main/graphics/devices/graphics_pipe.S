# The graphics pipe: a device whose drawing an outside graphics program
# does.  The program is started directly (no shell) and is given the
# start-up words in its first message; it answers with the device's words.
graphics.pipe <- function(program, words = integer(0))
{
	if(missing(program) || !is.character(program) || length(program) != 1 || is.na(program) ||
		nchar(program) == 0)
		stop("program must be the path of the graphics program")
	if(!is.numeric(words) || any(is.na(words)))
		stop("words must be integer start-up words")
	n <- length(words)
	invisible(.C("graphicspipe", program, as.integer(if(n) words else 0), n)[[1]])
}
