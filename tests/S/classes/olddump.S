# data.dump with old = T writes the old form of each object: an object of a
# class with slots as a list whose elements carry the slot names, an object
# of an old-style class with its class vector as a "class" component, with
# no header line; data.restore reads it back, and the objects dumped keep
# their classes.
setClass("Pt", representation(x = "numeric", label = "character"))
p <- new("Pt", x = c(1, 2), label = "a")
o <- 1:3
class(o) <- c("b", "a")
l <- list(p, 4)
data.dump(c("p", "o", "l"), "old.dump", old = T)
readLines("old.dump")[1:4]
list(class(p), oldClass(o), class(l[[1]]))
p@label
attach(NULL, pos = 2, name = "scratch")
data.restore("old.dump", where = 2)
get("p", where = 2)
y <- get("o", where = 2)
list(unclass(y), class(y), oldClass(y))
class(get("l", where = 2)[[1]])
detach(2)
