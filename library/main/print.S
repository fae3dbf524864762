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
	else if(any(m == c("logical", "numeric", "complex", "character", "list", "raw")))
		.Call("s_pratom", x, T, T)
	else dput(x)
	invisible(x)
}
