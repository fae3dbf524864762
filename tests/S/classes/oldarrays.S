# Old structures with a .Dim component get the class of their dims again
# when an attribute change leaves them plain structures: "matrix" for two
# dims, "array" for others, also with other components beside; dims and
# dimnames can then be set as usual.  A plain structure that validObject
# repairs becomes a matrix whose empty room for dimnames is no attribute.
u <- unclass(matrix(1:6, 2))
attr(u, "foo") <- 1
attr(u, "foo") <- NULL
class(u)
u
dim(u) <- c(3, 2)
dimnames(u) <- list(c("a", "b", "c"), NULL)
u
a <- unclass(array(1:8, c(2, 2, 2)))
attr(a, "foo") <- NULL
class(a)
dim(a)
v <- unclass(matrix(1:4, 2))
attr(v, "foo") <- "kept"
class(v)
m <- validObject(unclass(matrix(1:6, 2)))
class(m)
attributes(m)
dimnames(m)
m[2, ]
dim(m) <- c(3, 2)
dimnames(m) <- list(NULL, c("p", "q"))
m
