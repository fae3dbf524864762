# Classes without slots that contain a basic class hold its data: new with
# an unnamed argument of the contained class, as() and class<- to them,
# is and as back along the contains path, printing as the data and the
# operators falling through to it.
setClass("Money", contains = "numeric")
setClass("Label", representation("character"))
m <- new("Money", 5)
l <- new("Label", c("a", "b"))
list(class(m), class(l), extends("Money"), extends("Label", "character"))
m
l
a <- as(c(2, 3.5), "Money")
x <- 1:3
class(x) <- "Money"
list(class(a), class(x), unclass(x), is(a, "numeric"), is(a, "Money"), is(1, "Money"))
as(a, "numeric")
class(as(a, "numeric"))
# The default operators work on the data part.
a * 2
m > 4
class(l) <- character(0)
class(l)
r <- try(new("Money", "five"))
r <- try(new("Money", new("Label", "x")))
# A class with slots takes an unnamed object of a class it contains as
# that part.
setClass("Pos", representation(x = "numeric", y = "numeric"))
setClass("Named", representation(label = "character"), contains = "Pos")
n <- new("Named", new("Pos", x = 1, y = 2), label = "p")
c(n@label, n@x, n@y)
# A group method for a class without slots is selected; other signatures
# fall through to the data part.
setMethod("Arith", c("Money", "Money"), function(e1, e2) { cat("Money", .Generic, "\n"); as(as(e1, "numeric") + as(e2, "numeric"), "Money") })
s <- new("Money", 5) + new("Money", 2)
list(class(s), as(s, "numeric"))
new("Money", 5) * 2
