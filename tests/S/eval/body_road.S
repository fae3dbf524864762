# A function whose body is one operator call, and an operand that is an
# argument not yet evaluated: the operator is looked up afresh after every
# change (a local of the caller, which the callee does not see, frame 1,
# the working database, an attached one, which comes after the operators'
# generic functions, a method), an argument is evaluated once, where its
# caller's operator and names say, and missing values, overflows and
# other modes take the usual road.  Loop results are assigned before they
# are printed: a removal in a loop is an invisible call, which hides the
# value of the whole top-level expression.
g <- function(x) x + 1
lt <- function(n) n < 2
loop <- function(n) { r <- numeric(0); for (i in 1:n) { r <- c(r, g(i)); if (i == 1) "+" <- function(e1, e2) -1; if (i == 2) assign("+", function(e1, e2) 100, frame = 1); if (i == 3) remove("+", frame = 1) }; r }
r <- loop(5)
r
by.db <- function(n, w) { r <- numeric(0); for (i in 1:n) { r <- c(r, g(i)); if (i == 2) assign("+", function(e1, e2) 200, where = w); if (i == 3) remove("+", where = w) }; r }
r <- by.db(4, 1)
r
attach(NULL, pos = 2, name = "ops")
r <- by.db(4, "ops")
r
detach("ops")
down <- function(n) if (lt(n)) g(n) else down(n - 1) + g(n)
down(4)
setClass("num2", representation(v = "numeric"))
setMethod("+", c("num2", "numeric"), function(e1, e2) e1@v + e2 + 1000)
c(g(new("num2", v = 1)), g(1))
removeMethod("+", c("num2", "numeric"))
g(2)
counted <- 0
side <- function() { counted <<- counted + 1; 3 }
sq <- function(x) x * x
c(sq(side()), g(side()), lt(side()), counted)
add <- function(x, y) x + y
c(add(counted, side()), add(side(), counted), counted)
from <- function(k) c(g(k * 2), lt(k - 1), sq(k + 0.5))
from(1)
own <- function() { "*" <- function(e1, e2) 99; c(g(3 * 2), lt(2 * 0)) }
own()
one <- as.integer(1)
gi <- function(x) x + one
c(g(NA), lt(NA), gi(as.integer(NA)), sq(1e200), gi(TRUE), g(2.5))
gi(as.integer(2147483646))
c(g(1:3), lt(c(1, 5)), g("1" == "1"))
gi(as.integer(2147483647))
