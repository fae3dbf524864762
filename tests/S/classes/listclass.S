# A list given a class with slots is converted by its element names, in any
# order, or by position when it has no names; each element is converted to
# its slot's class.  as() takes the same route.
setClass("A", representation(x = "numeric", y = "character"))
a <- list(y = "u", x = 1)
class(a) <- "A"
a
b <- list(2, "v")
class(b) <- "A"
cat(class(b), b@x, b@y, "\n")
z <- as(list(y = "w", x = as.integer(3)), "A")
cat(class(z), class(z@x), z@x, z@y, "\n")
# An element of another class is converted to the slot's class.
w <- list(x = "4", y = 5)
class(w) <- "A"
cat(class(w@x), w@x, class(w@y), w@y, "\n")
# The list bound to a name is left as it was.
l <- list(x = 6, y = "s")
k <- l
class(k) <- "A"
cat(class(l), names(l), class(k), "\n")
# Old-style classes: the first name inherits from the others; print
# dispatches on them and NULL takes the class away.
print.a <- function(x, ...) cat("an a:", unclass(x), "\n")
o <- 1:3
oldClass(o) <- c("b", "a")
oldClass(o)
class(o)
cat(inherits(o, "a"), inherits(o, "b"), inherits(o, "c"), "\n")
o
oldClass(o) <- NULL
cat(is.null(oldClass(o)), class(o), "\n")
o
