# The arguments a function of one .Internal call takes through "...":
# each evaluated once, in the caller's frame, whatever else reads them.
count <- 0
tick <- function(v) { count <<- count + 1; v }
# Through c() and max() from a caller's ...; several levels; none at all.
pass <- function(...) c(...)
via <- function(...) pass(0, ...)
via(tick(1), tick(2), 3)
count
top <- function(...) max(..., na.rm = T)
top(NA, tick(5), 2)
count
pass()
via()
# Named arguments keep their names; the user's values as they were.
tags <- function(...) list(...)
x <- 4
tags(a = tick(1), 2, b = x)
count
# A default that reads ..1 before the .Internal call does: still once.
first <- function(..., extra = ..1 * 10) .Internal(c(extra, ..., F), "S_unlist", T, 1)
first(tick(3), 4)
count
# The same "..." twice in one call, and a default that is a call.
twice <- function(...) .Internal(c(..., ..., F), "S_unlist", T, 1)
twice(tick(1), tick(2))
count
sized <- function(..., n = nargs()) .Internal(c(n, ..., F), "S_unlist", T, 1)
sized(tick(7), 8)
count
# A method that takes the call: the values it reads are the ones had.
c.tagged <- function(...) list(nargs(), ..1, ..2)
v <- structure(1, class = "tagged")
c(v, tick(9))
count
wrap <- function(...) c(...)
wrap(v, tick(10))
count
# What substitute and sys.call see of such a call from its caller.
said <- function(...) { r <- c(...); list(substitute(list(...)), sys.call(), r) }
said(x + 1, tick(2))
# A missing argument passed on, an unknown name, an error in an argument:
# the reports name the user's call.
hole <- function(a) pass(1, a)
try(hole())
try(pass(1, no.such.object))
try(pass(1, stop("no value here")))
count
# Values taken this way are still the caller's: changing the result, or
# an element of it, leaves the caller's objects as they were.
x <- 1:3
y <- pass(x)
y[2] <- 0
x
held <- function(...) .Internal(list(...), "S_list", T, 1)
l <- held(x, y)
l[[1]][1] <- 99
x
m <- matrix(1:4, 2)
z <- pass(m, x + 1)
z[1] <- -1
m
