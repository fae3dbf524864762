# A class with slots that is a vector by its coerce method: the data as a
# vector, a conversion to the class of a mode by the coerce method set for
# it, and one that the class system can't make is an error naming the
# user's call, also when the class system falls back on coercing the data,
# which asks for the same conversion again.
setClass("VPos", representation(x = "numeric", y = "numeric"))
setIs("VPos", "vector", coerce = function(object) c(object@x, object@y))
y <- new("VPos", x = 1.5, y = 2)
as.vector(y)
r <- try(as.character(y))
r <- try(as.integer(y))
# The session goes on.
c(y@x, y@y)
setAs("VPos", "integer", function(object) as.integer(object@x * 10))
as.integer(y)
r <- try(as.character(y))
