# selectMethod and getMethod give the method as a function that can be
# called and printed, for a direct and an inherited signature.
setGeneric("g", function(x, k = 1) standardGeneric("g"))
setMethod("g", "numeric", function(x, k = 1) x * 2 + k)
m <- selectMethod("g", "numeric")
m(3)
m
is.function(m)
selectMethod("g", "integer")(1, k = 10)
getMethod("g", "numeric")(4)
selectMethod("g", signature(x = "integer"))(2)
# No method for the class: NULL; no generic: an error.
selectMethod("g", "character")
e <- try(selectMethod("nosuch", "numeric"))
