# The environment routines behind printgraph's defaults, called from S:
# an integer answer, or a text answer without its padding.  printgraph
# itself is in oldgraphics_input.S, over its command.

.env.int <- function(routine)
.Fortran(routine, as.integer(0))[[1]]

.env.text <- function(routine)
{
	x <- .Fortran(routine, paste(rep(" ", 256), collapse = ""))[[1]]
	gsub(" +$", "", x)
}
