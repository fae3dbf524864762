# show is a generic of the library: auto-printing selects its method by the
# class of the value on every task, subclasses inherit a method, a method
# removed gives the default back, and the default shows the slots of an
# object of a class with slots (other values print as before).
setClass("Temp", representation(deg = "numeric", unit = "character"))
t1 <- new("Temp", deg = 21.5, unit = "C")
t1
setMethod("show", "Temp", function(object) cat(object@deg, "degrees", object@unit, "\n"))
t1
setClass("Reading", representation(at = "character"), contains = "Temp")
new("Reading", at = "noon", deg = 30, unit = "C")
list(1:2, "a")
isGeneric("show")
removeMethod("show", "Temp")
t1
