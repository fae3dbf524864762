# Generic functions and methods selected by the classes of the arguments:
# an integer argument reaches the "numeric" method through the is-relation
# (coerced, with .Signature naming the method's classes), the first
# argument decides between methods equally near, the default takes the
# rest, and methods can be listed, looked up and removed.
area <- function(shape, scale = 1) standardGeneric("area")
setGeneric("area")
setMethod("area", "numeric", function(shape, scale = 1) list(class(shape), .Signature, shape^2 * scale))
setMethod("area", "character", function(shape, scale = 1) nchar(shape) * scale)
area(3)
area(1.5, 2)
area(as.integer(4))
area("abcd", 10)
isGeneric("area")
existsMethod("area", "numeric")
existsMethod("area", "integer")
hasMethod("area", "integer")
hasMethod("area", "list")
showMethods("area")
desc <- function(x, y) "default"
setGeneric("desc")
setMethod("desc", c("numeric", "ANY"), function(x, y) "numeric first")
setMethod("desc", c("ANY", "character"), function(x, y) "character second")
desc(1, "a")
desc("a", "b")
desc(list(), 1)
removeMethod("desc", c("numeric", "ANY"))
desc(1, "a")
desc(1, 2)
selectMethod("desc", c("logical", "character"))
