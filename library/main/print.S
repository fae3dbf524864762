# Printing: the function auto-printing calls and its worker.

show <- function(object)
print(object)

print <- function(x, ...)
UseMethod("print")

# Functions and expressions print as their source text.
print.default <- function(x, ...)
{
	m <- mode(x)
	if(any(m == c("logical", "numeric", "complex", "character", "list", "NULL", "raw")))
		.Call("s_pratom", x, T, T)
	else dput(x)
	invisible(x)
}
