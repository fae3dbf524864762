# show is a generic of the library: auto-printing selects its method by the
# class of the value on every task, subclasses inherit a method, a method
# removed gives the default back, and the default shows the slots of an
# object of a class with slots (other values print as before).  print
# reaches the show method of the class, also from an old-style print
# method's NextMethod, and shows the slots when there is none.
setClass("Temp", representation(deg = "numeric", unit = "character"))
t1 <- new("Temp", deg = 21.5, unit = "C")
t1
print(t1)
setMethod("show", "Temp", function(object) cat(object@deg, "degrees", object@unit, "\n"))
t1
print(list(t1, 2))
print.Temp <- function(x, ...) {
	cat("print.Temp then ")
	NextMethod()
}
print(t1)
rm(print.Temp)
setClass("Reading", representation(at = "character"), contains = "Temp")
new("Reading", at = "noon", deg = 30, unit = "C")
list(1:2, "a")
isGeneric("show")
removeMethod("show", "Temp")
t1
