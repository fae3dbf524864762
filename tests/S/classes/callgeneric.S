# callGeneric inside a method calls the generic the method was selected for:
# with the arguments given, or with the method's formals as they now stand
# in its frame, a missing one left missing; in a group method the generic
# is the operator called.
setClass("Wrap", representation(v = "numeric"))
setGeneric("size", function(x, ...) standardGeneric("size"))
setMethod("size", "numeric", function(x, ...) length(x))
setMethod("size", "Wrap", function(x, ...) { x <- x@v; callGeneric() })
setMethod("size", "character", function(x, ...) callGeneric(nchar(x)))
size(new("Wrap", v = 1:5))
size(c("abc", "de"))
setMethod("Arith", c("Wrap", "Wrap"), function(e1, e2) new("Wrap", v = callGeneric(e1@v, e2@v)))
a <- new("Wrap", v = 1:3)
(a * a)@v
(a - a)@v
setGeneric("area", function(shape, scale) standardGeneric("area"))
setMethod("area", "numeric", function(shape, scale) if(missing(scale)) shape^2 else scale * shape^2)
setMethod("area", "Wrap", function(shape, scale) { shape <- sum(shape@v); callGeneric() })
c(area(a), area(a, 2))
