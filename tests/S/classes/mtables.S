# A generic's method table as the session holds it, summarised by method,
# and the stored form of a generic made from an ordinary function.  The
# warning for a name that is no generic comes when its task ends: at the
# end as one batch task, after its line when typed (mtables.piped.out).
setGeneric("area", function(shape) standardGeneric("area"))
setClass("Sq", representation(s = "numeric"))
setMethod("area", "Sq", function(shape) shape@s^2)
area(new("Sq", s = 3))
m <- .Call("s_c_mtable_summary", "area")
names(m)
m$generic
m$keys[1]
m$signatures
m$methods[[2]]
m$table
m$position
r <- .Call("s_c_mtable_summary", "nosuch")
length(r)
g <- unclass(.Call("s_c_f_to_gen", "twice", function(x) 2 * x))
length(g)
g[[6]]
g[[7]]
g[[8]]
g[[9]]
r <- try(.Call("s_c_f_to_gen", "bad", 3))
