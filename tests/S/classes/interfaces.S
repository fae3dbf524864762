# The class routines reached by name: where a class was defined, its
# prototype, slots taken out as an object of a contained class, slots read
# and replaced by number, and the old-style method a generic would choose.
# The warning of a mismatched slot count comes when its task ends: at the
# end of the file as one batch task, after its line when typed (hence
# interfaces.piped.out).
setClass("IfPt", representation(x = "numeric", y = "numeric"))
setClass("IfPt3", representation("IfPt", z = "character"))
.Call("s_find_class", "IfPt")
.Call("s_find_class", "IfNowhere")
.Call("s_prototype", "IfPt")
.Call("s_prototype", "IfNowhere")
p <- new("IfPt3", x = 1, y = 2.5, z = "c")
slotNames(p)
q <- .Call("containedObject", unclass(p), "IfPt", 2, 2)
class(q)
q@y
r <- try(.Call("containedObject", unclass(p), "IfPt", 0, 2))
r <- try(.Call("containedObject", unclass(p), "IfPt", 2, 3))
r <- try(.Call("containedObject", 1:3, "IfPt", 1, 2))
length(.Call("containedObject", unclass(p), "IfPt", 3, 1))
.Call("get_dot_data", p, 3)
p2 <- .Call("set_dot_data", p, 2, 9.5)
p2@x
p@x
r <- try(.Call("get_dot_data", p, 4))
r <- try(.Call("set_dot_data", p, 0, 1))
summary.ifa <- function(object) "ifa"
.Call("s_old_method_class", "summary", c("ifz", "ifa"))
.Call("s_old_method_class", "summary", "ifz")
.Call("s_old_method_class", "nosuchgeneric", "ifa")
