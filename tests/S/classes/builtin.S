# The built-in classes booted with the library: the classes of the vector
# modes extend "vector" ("integer" and "single" also "numeric"); the
# classes of the structures the engine makes extend "structure", "matrix"
# through "array".  Each class makes its empty object with new().
classes <- c("logical", "integer", "single", "numeric", "complex", "character", "list", "raw",
	"structure", "named", "array", "matrix", "ts", "category")
for(k in classes) cat(k, ":", extends(k)[-1], "\n")
targets <- c("vector", "numeric", "structure", "array", "logical")
for(k in c(classes, "vector"))
	cat(format(k, width = 10), sapply(targets, function(t) extends(k, t)), "\n")
# Objects against the classes: only objects of a vector mode are vectors,
# a vector with names is a structure.
objects <- list(T, 1:2, 1.5, 1i, "a", list(1), c(a = 1), matrix(1:4, 2), sin, NULL)
for(x in objects) cat(format(class(x), width = 10), sapply(c("vector", "numeric", "integer",
	"structure", "array", "matrix"), function(t) is(x, t)), "\n")
for(k in c(classes, "vector")) {
	x <- new(k)
	cat(format(k, width = 10), class(x), mode(x), length(x), "\n")
}
dim(new("matrix"))
# as() along the relations: an integer taken as a vector or a numeric, a
# matrix as an array or a structure, between mode classes.
list(as(1:3, "vector"), as(1:3, "numeric"), as(c(1.7, 2), "integer"), as("3", "numeric"))
sapply(list(as(1:3, "vector"), as(2.5, "vector"), as(matrix(1:4, 2), "array"),
	as(matrix(1:4, 2), "structure"), as(T, "vector")), class)
dim(as(matrix(1:4, 2), "array"))
# Methods for the built-in classes are selected along the relations, the
# nearer class first.
setGeneric("kind", function(x) standardGeneric("kind"))
setMethod("kind", "vector", function(x) paste("vector", .Signature))
c(kind(1), kind(1:3), kind("a"), kind(list()))
r <- try(kind(sin))
setMethod("kind", "numeric", function(x) paste("numeric", .Signature))
setMethod("kind", "structure", function(x) paste("structure", .Signature))
c(kind(1:3), kind(2), kind(T), kind(matrix(1:4, 2)), kind(c(a = 1)))
setMethod("kind", "array", function(x) paste("array", .Signature))
c(kind(matrix(1:4, 2)), kind(c(a = 1)))
# setIs on a built-in class writes a copy of its definition into the
# working chapter: the library's definition is read in its place, with a
# warning, and the relation setIs entered stays (last: the warning prints
# alike in batch and piped runs).
setClass("Short", representation(v = "character"))
{
	setIs("character", "Short", test = function(object) length(object) == 1,
		coerce = function(object) new("Short", v = object))
	print(c(is("ab", "Short"), is(c("a", "b"), "Short"), extends("character", "vector"), as("cd", "Short")@v))
}
