# Vectors as sets: membership, union, intersection and difference, each
# result without repeated values and in the order of first appearance.

is.element <- function(el, table)
match(el, table, 0) > 0

"%in%" <- function(x, table)
match(x, table, 0) > 0

union <- function(x, y)
unique(c(as.vector(x), as.vector(y)))

intersect <- function(x, y)
unique(y[match(as.vector(x), y, 0)])

setdiff <- function(x, y)
{
	x <- as.vector(x)
	unique(x[match(x, y, 0) == 0])
}
