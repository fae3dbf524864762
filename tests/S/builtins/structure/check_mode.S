# Under options(check) ordinary attribute assignments pass the checks and
# leave check mode on: dim with and without a name for the extents, a
# matrix with dimnames, an attribute given to a list in a function and at
# the top, a data frame made.
options(check = T)
matrix(1:6, 2, dimnames = list(c("a", "b"), NULL))
v <- 1:6
dim(v) <- c(2, 3)
extents <- c(3, 2)
reshape <- function(x, d) { dim(x) <- d; x }
dim(reshape(v, extents))
tagged <- function() { x <- list(a = 1:2); attr(x, "note") <- "kept"; x }
attributes(tagged())
l <- list(1, "b")
attr(l, "note") <- 2
attr(l, "note")
data.frame(x = 1:2, y = c("p", "q"))
# substitute gives an argument's expression, in a function (as deparse
# takes it for a label) and from a list, without failing the checks.
k <- function(a) substitute(a)
k(x + 1)
named <- function(x) deparse(substitute(x))
named(some.name)
substitute(a + b, list(a = 1, b = quote(z)))
options("check")[[1]]
