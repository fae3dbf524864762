# Operands of the quick road: a bound operand keeps the value it had when
# it was read, whatever a later operand does to its variable, and a default
# argument read after a bound one is evaluated once, not taken for a
# recursive default.
f <- function() { i <- 5; i + {i <- 10; 1} }
f()
f2 <- function() { i <- 5; j <- 2; i * j + {i <- 0; j <- 0; i} }
f2()
k <- function(x, y) x - y
m <- function() { i <- 1; k(i, {i <- 100; 2}) }
m()
g <- function(a, b = a * 2) a + b
g(3)
g2 <- function(a, b = 2) a < b
c(g2(1), g2(3))
h <- function(l, b = 2) l[[b]]
h(list(1, "two"))
# Scalar arithmetic keeps its missing-value, overflow and mode rules.
big <- function() { i <- 2147483647; i + 1 }
big()
s <- function(n) { s <- 0; for (i in 1:n) s <- s + i; s }
s(10)
w <- function(n) { i <- 0; while (i < n) i <- i + 1; i }
w(7)
z <- function() { x <- NA; y <- 1; c(x + y, y - 0.5, 7 %/% 2, 7 %% 3, 2 ^ 3, 1 / 2, y == NA) }
z()
