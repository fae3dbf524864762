# A body that is one if whose condition is an operator on values at hand:
# the branch it picks is a local, a constant, an operator on values at
# hand, a missing else, an argument forced once when it is needed, or a
# call of calls; a value returned from a local stays shared with the
# caller's name until one of them changes; an operator the frame defines
# comes first.
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
pick <- function(n, m) if (n > 0) m else 7
sgn <- function(x) if (x < 0) -x else x * 2
none <- function(x) if (x > 1) "big"
c(fib(15), pick(1, 5), pick(-1, stop("not forced")), sgn(-3), sgn(as.integer(4)), sgn(2.5))
none(0)
c(is.null(none(0)), none(2))
counted <- 0
side <- function() { counted <<- counted + 1; 4 }
c(pick(1, side()), pick(side(), 1), counted)
same <- function(x) if (x > 0) x else 0
y <- 5
z <- same(y)
z[1] <- 9
c(y, z, same(y))
k <- 3
up <- function(n) if (n > k) "+" else k
c(up(5), up(1))
own <- function(n) { ">" <- function(e1, e2) FALSE; inner <- function(m) if (m > 0) "pos" else "not"; inner(n) }
own(1)
# The branch that is the condition's own name: a local, an argument forced
# by the condition, the first argument of a replacement function.
twice <- function(n) { n <- n * 2; if (n > 3) n else -n }
"low<-" <- function(x, value) if (x < value) x else value
v <- 2; low(v) <- 5
w <- 2; low(w) <- 1
c(twice(1 + 1), twice(1), v, w, same(1 - 3), same(3 - 1))
