# Printing: the function auto-printing calls and its worker.

show <- function(object)
print(object)

print <- function(x, ...)
UseMethod("print")

# Functions and expressions print as their source text.
print.default <- function(x, ...)
{
	m <- mode(x)
	if(m == "NULL")
		cat("NULL\n")
	else if(length(x) == 0) {
		if(m == "list") cat("list()\n")
		else if(storage.mode(x) == "integer") cat("integer(0)\n")
		else cat(m, "(0)\n", sep = "")
	}
	else if(m == "list")
		.print.components(x, "")
	else if(any(m == c("logical", "numeric", "complex", "character", "raw")))
		.Call("s_pratom", x, T, T)
	else dput(x)
	invisible(x)
}

# The components of a list one after another, each under its tag ($name:
# or [[i]]:, after the tags of the lists it lies in) and followed by an
# empty line; components that are lists themselves are opened likewise.
.print.components <- function(x, prefix)
{
	tags <- names(x)
	for(i in 1:length(x)) {
		if(length(tags) && tags[i] != "")
			tag <- paste(prefix, "$", tags[i], sep = "")
		else tag <- paste(prefix, "[[", i, "]]", sep = "")
		component <- x[[i]]
		if(length(component) > 0 && class(component) == "list")
			.print.components(component, tag)
		else {
			cat(tag, ":\n", sep = "")
			print(component)
			cat("\n")
		}
	}
}

# A connection shows its class, what it is connected to, its mode and
# whether it is open now.
print.connection <- function(x, ...)
{
	d <- .Internal(describe(x), "S_pipe", T, 5)[[1]]
	reading <- isOpen(x, "r")
	writing <- isOpen(x, "w")
	if(reading && writing) state <- "open for reading and writing"
	else if(reading) state <- "open for reading"
	else if(writing) state <- "open for writing"
	else state <- "closed"
	cat(d[2], " \"", d[1], "\", mode \"", d[3], "\", ", state, "\n", sep = "")
	invisible(x)
}
print.file <- print.connection
print.pipe <- print.connection
print.fifo <- print.connection
print.terminal <- print.connection
print.textConnection <- print.connection
print.clipboardConnection <- print.connection
print.fdConnection <- print.connection
