# Reading data values with scan, counting and making fields, and sinks:
# output and messages sent to another connection for a while.

# Values read into the vectors of what: one vector, or one per element of
# a list.  The empty sep separates fields by white space; skip lines are
# dropped first; widths reads fixed-width columns (sep then marks them).
scan <- function(file = "", what = numeric(), n, sep, multi.line = F, flush = F,
	append = F, skip = 0, widths, strip.white)
{
	if(missing(n)) n <- -1
	if(missing(sep)) sep <- ""
	# Fixed widths are rewritten into separated fields, so they need a sep.
	if(missing(widths)) widths <- NULL
	else if(sep == "") sep <- ","
	if(missing(strip.white)) strip.white <- NULL
	.Internal(scan(file, what, n, sep, multi.line, flush, append, widths,
		strip.white, skip, F), "S_scan", T, 2)
}

# The number of fields on each line that is not blank.
count.fields <- function(file, sep = "", skip = 0)
.Internal(count.fields(file, sep, skip), "S_scan", T, 3)

# Rewrites fixed columns as fields separated by sep: starts are the first
# columns of the fields.  Names of files are opened here for the call.
make.fields <- function(input, starts, output = stdout(), sep = ",", strip = F)
{
	if(is.character(input)) {
		input <- file(input, "r")
		on.exit(close(input))
	}
	if(is.character(output)) {
		output <- file(output, "w")
		on.exit(close(output), add = T)
	}
	invisible(.Call("s_make_fields", starts, input, output, sep, strip))
}

# Pushes file as the output or message sink; without file, pops it.  A
# connection that the sink opens (a file named here, or one not yet open)
# is started anew and closed when its sink is popped; one already open,
# such as a file named with append true, is written on and stays open.
sink <- function(file = NULL, append = F, type = "output")
{
	code <- match(type, c("output", "message"))
	if(length(type) != 1 || is.na(code))
		stop("sink type must be \"output\" or \"message\"")
	if(is.null(file))
		return(invisible(.Call("s_c_sink", NULL, code)))
	if(append && is.character(file))
		file <- file(file, "a")
	invisible(.Call("s_c_sink", file, code))
}
