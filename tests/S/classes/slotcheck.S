# A slot takes values of its class (converted along the class relations,
# integer to numeric say) or values a coerce method makes into one; any
# other value is an error naming the slot, in new() and in @<-, and the
# object keeps its old value.
setClass("Obs", representation(x = "numeric", label = "character", any = "ANY", v = "vector"))
r <- try(new("Obs", x = "a"))
r <- try(new("Obs", label = 3))
r <- try(new("Obs", x = T))
o <- new("Obs", x = 1:3, label = "first", any = "anything", v = list(1))
o@x
class(o@x)
r <- try(o@x <- "b")
o@x
r <- try(o@label <- 2)
o@label
o@x <- NULL
o@x
o@any <- sin
class(o@any)
o@v <- "text"
o@v
o@x <- c(NA, Inf)
o@x
# A coerce method set for the classes makes the value one.
setClass("Temp", representation(deg = "numeric"))
setClass("Holder", representation(t = "Temp"))
setAs("numeric", "Temp", function(object, to) new("Temp", deg = object))
h <- new("Holder", t = 5)
class(h@t)
h@t@deg
h@t <- 2.5
h@t@deg
r <- try(h@t <- "warm")
h@t@deg
