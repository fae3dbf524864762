# signature(): a character vector of class names named by the argument
# names given, taken by setMethod, existsMethod and removeMethod; named
# classes go to the arguments of their names, in any order.  Methods on an
# operator and on a generic of our own, selected by the classes of the
# arguments.
signature("m2", "m2")
signature(x = "numeric", y = "character")
signature()
setClass("m2", representation(v = "numeric"))
a <- new("m2", v = c(1, 2))
b <- new("m2", v = c(10, 20))
setMethod("+", signature("m2", "m2"), function(e1, e2) new("m2", v = e1@v + e2@v))
(a + b)@v
setMethod("*", signature(e2 = "m2", e1 = "numeric"), function(e1, e2) new("m2", v = e1 * e2@v))
(3 * a)@v
existsMethod("*", signature(e1 = "numeric", e2 = "m2"))
existsMethod("*", signature("m2", "numeric"))
setGeneric("scale2", function(x, by) standardGeneric("scale2"))
setMethod("scale2", signature(by = "numeric", x = "m2"), function(x, by) x@v * by)
setMethod("scale2", signature("m2"), function(x, by) x@v)
scale2(a, 10)
scale2(a, "z")
showMethods("scale2")
length(selectMethod("scale2", signature(by = "integer", x = "m2"))) > 0
c(hasMethod("scale2", signature(by = "numeric")), hasMethod("scale2", signature(by = "numeric", "m2")))
e <- try(setMethod("scale2", signature(z = "m2"), function(x, by) 1))
e <- try(setMethod("scale2", signature(x = "m2", x = "numeric"), function(x, by) 1))
e <- try(signature("a", 2))
e <- try(signature(c("a", "b")))
removeMethod("scale2", signature(x = "m2", by = "numeric"))
scale2(a, 10)
