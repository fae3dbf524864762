# Validity of objects: the class's validity method decides (TRUE, or FALSE,
# or a text of its own), else the slot count and the class of each slot,
# recursively, the outer slot's name prefixing what is found inside.  The
# invalid objects here are made inside functions and never stored, since a
# task refuses to store one: an object of a class as it was, given back
# once the class has changed.
setClass("Pos", representation(v = "numeric"), validity = function(object) if(all(object@v > 0)) T else "v must be positive")
setClass("Inner", representation(b = "numeric"))
setClass("Outer", representation(a = "Inner"))
setClass("Two", representation(x = "numeric", y = "numeric"))
negative <- function() { x <- new("Pos", v = 1); x@v <- -1; x }
stale <- function(Class, ...) { x <- new(Class); setClass(Class, representation(...)); x }
staleOuter <- function() { x <- new("Outer", a = new("Inner", b = 2)); setClass("Inner", representation(b = "character")); x }
validObject(new("Pos", v = 2), test = T)
print(validObject(new("Pos", v = 2))@v)
validObject(negative(), test = T)
print(validObject(stale("Two", x = "numeric", y = "numeric", z = "numeric"), test = T))
print(validObject(staleOuter(), test = T))
print(validObject(new("Outer", a = new("Inner", b = "u")), test = T))
# With the check option on, a built-in refuses an argument that its class's
# validity method finds invalid, and takes a valid one.
checked <- function(x) { x <- x; options(check = T); on.exit(options(check = F)); is.na(x) }
r <- try(checked(negative()))
checked(new("Pos", v = 2))
