# Operators on objects of classes with slots select methods by signature:
# a method for the operator itself, else one of its group ("Arith",
# "Compare" or "Logic", then "Ops"); .Generic names the operator called.
# Plain operands keep the built-in operators, old-style classes their
# old-style methods.
setClass("Vec", representation(v = "numeric"))
a <- new("Vec", v = 1:3)
b <- new("Vec", v = c(10, 20, 30))
setMethod("Arith", c("Vec", "Vec"), function(e1, e2) new("Vec", v = get(.Generic)(e1@v, e2@v)))
setMethod("Arith", c("Vec", "numeric"), function(e1, e2) new("Vec", v = get(.Generic)(e1@v, e2)))
c((a + b)@v, (b - a)@v, (a * 2)@v, (b / a)@v, (a ^ 2)@v, (b %% 7)@v)
setMethod("+", c("Vec", "Vec"), function(e1, e2) "own method")
c(a + b, class(a - b))
setMethod("Ops", c("Vec", "ANY"), function(e1, e2) paste("Ops for", .Generic))
c(a == b, a > 1, a & T, a != 0)
# A method set later for a group is found by the operators that had
# cached another one, and a method removed is no longer selected.
setMethod("Compare", c("Vec", "Vec"), function(e1, e2) get(.Generic)(sum(e1@v), sum(e2@v)))
c(a < b, a == a, b <= a)
removeMethod("Compare", c("Vec", "Vec"))
a < b
setMethod("-", c("Vec", "missing"), function(e1, e2) new("Vec", v = -e1@v))
(-a)@v
c(1 + 2, -3, 5 > 4)
x <- structure(1:2, class = "old")
"Ops.old" <- function(e1, e2) "old-style Ops"
x + 1
# Structures (a matrix, an object of a class whose prototype is a
# structure) keep to the built-in operators unless a signature method names
# their class; then it is selected on every call, also through a group,
# until it is removed.
setClass("Tagged", prototype = structure(c(1, 2), tag = "a"))
t1 <- new("Tagged")
m <- matrix(1:4, 2)
list(t1 + t1, m + m)
setMethod("+", c("Tagged", "Tagged"), function(e1, e2) "Tagged plus")
setMethod("Arith", c("matrix", "numeric"), function(e1, e2) paste("matrix", .Generic))
c(t1 + t1, t1 + t1, m * 2, m - 1)
m + m
removeMethod("+", c("Tagged", "Tagged"))
t1 + t1
