# Old-style classes: a class vector c("b", "a") reaches print.b and
# summary.b, NextMethod goes on from print.b to print.a, operands whose
# classes have different methods are not dispatched, a class repeated in a
# class vector is dropped, and the inheritance setOldClass stores in the
# meta data is read when the class is first used.
print.a <- function(x, ...) {
	cat("print.a:", unclass(x), "\n")
	invisible(x)
}
print.b <- function(x, ...) {
	cat("print.b with .Class", .Class, "\n")
	NextMethod("print")
}
summary.b <- function(object, ...) paste("summary.b of", length(object))
x <- 1:3
class(x) <- c("b", "a")
print(x)
x
summary(x)
c(oldClass(x), inherits(x, "a"), is(x, "a"), extends("b", "a"))
"+.a" <- function(e1, e2) "plus a"
y <- 4:6
class(y) <- "a"
c(y + y, x + y)
setOldClass(c("e", "f", "g"))
c(.getMeta("COld#e"), is(structure(1, class = "e"), "g"), extends("f", "g"))
# Last: the warnings print alike in batch and piped runs.
"+.b" <- function(e1, e2) "plus b"
{
	z <- 1
	class(z) <- c("c", "d", "c")
	list(x + y, oldClass(z))
}
