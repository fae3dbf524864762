# Printing: the function auto-printing calls and its worker.

show <- function(object)
print(object)

print <- function(x, ...)
UseMethod("print")

print.default <- function(x, ...)
{
	.Call("s_pratom", x, T, T)
	invisible(x)
}
