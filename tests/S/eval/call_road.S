# The plain call road: a lazy argument given as a name is read from the
# caller's slot on first use, and the frame object's slots are reused by
# the next call of the same depth.

# An argument takes the caller's value at its first use: a change made
# before it is seen, one made after it is not, by assignment in the caller
# or by an update of the caller's variable in place.
first <- function(x, y) { y; x }
later <- function(x, y) { x; y; x }
h1 <- function() { i <- 1; first(i, i <- 2) }
h2 <- function() { i <- 1; later(i, i <- 2) }
h1()
h2()
bump <- function(x) { x; eval(Quote(i <- i + 1), sys.parent()); c(x, x + 0) }
h3 <- function() { i <- 1; r <- bump(i); c(r, i) }
h3()
loop <- function(n) { s <- 0; for (i in 1:n) s <- s + bump(i)[1]; s }
loop(4)
twice <- function(x) { a <- x; b <- x * 10; c(a, b) }
h4 <- function() { k <- 3; twice(k) }
h4()

# A callee looks at its caller's frame; the frame seen during one call
# and kept after it is not changed by later calls of the same depth.
look <- function() unlist(sys.frame(sys.parent()))
sum.look <- function(a, b) { z <- a + b; look() }
sum.look(1, 2)
sum.look(10, 20)
keep <- function(a) { a; sys.frame() }
k1 <- keep(1)
k2 <- keep(2)
c(unlist(k1), unlist(k2))
grab <- function(p) { q <- p * 2; list(eval(Quote(q + p), sys.nframe()), sys.frames()) }
g1 <- grab(5)
g1[[1]]
unlist(g1[[2]][[length(g1[[2]])]])
deep <- function(n, m) { m; if (n == 0) sys.frames() else deep(n - 1, m * 2) }
fr <- deep(3, 1)
again <- deep(3, 100)
top <- length(fr)
c(length(again) == top, unlist(fr[[top]]), unlist(fr[[top - 3]]), unlist(again[[top]]))
from.below <- function(n) if (n == 0) eval(Quote(n), sys.parent(2)) else from.below(n - 1)
from.below(4)

# A function made inside a call outlives it.
maker <- function(k) { fn <- function(x) x * 2; fn }
m <- maker(3)
sum.look(5, 6)
m(4)

# missing() and defaults on the positional road; named and "..." calls.
md <- function(a, b = a + 1) c(missing(a), missing(b), b)
md(1)
md(1, 5)
md(b = 2, a = 3)
md(, 7)
nd <- function(x, y, ...) c(x = x, y = y, n = nargs())
nd(1, 2)
nd(y = 1, 2)
nd(1, 2, 3, 4)
pm <- function(alpha, beta) alpha - beta
pm(be = 1, 10)
i <- 7
pass <- function(...) first(...)
pass(i, 0)
