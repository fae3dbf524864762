# Classes with slots: new objects from the prototype with slots given by
# name, the slot operators, is-relations through contains, and the
# validity method, with the texts users see.  Typed line by line, the
# p left invalid by p@x <- 5 is refused when its task ends and stores it
# (p stays as it was); as one batch task p is valid again before it is
# stored: hence slots.piped.out.
setClass("Pt", representation(x = "numeric", y = "numeric"), validity = function(object) if(length(object@x) == length(object@y)) T else "x and y differ in length")
p <- new("Pt", x = 1:2, y = c(3.5, 4))
p@x
slot(p, "y")
slotNames("Pt")
is(p, "Pt")
isClass("Pt")
isVirtualClass("Pt")
unclass(new("Pt"))
p@x <- 5
validObject(p, test = T)
slot(p, "y") <- 1
validObject(p, test = T)
setClass("Pt3", representation("Pt", z = "numeric"))
r <- new("Pt3", x = 1, y = 2, z = 3)
slotNames("Pt3")
is(r, "Pt")
extends("Pt3", "Pt")
extends("Pt", "Pt3")
setClass("Never", representation(v = "numeric"), validity = function(object) F)
validObject(new("Never"), test = T)
