# Operators on scalars: a user's own operator takes over wherever it is
# found first, and the missing-value, overflow and warning rules are those
# of the operator itself.
add3 <- function(x) { s <- x; for (i in 1:3) s <- s + i; s }
less <- function(a, b) { n <- 0; while (a < b) { a <- a + 1; n <- n + 1 }; n }
c(add3(1), less(1, 4))
# (in braces: one task typed or not, so that the definitions are in frame 1)
{ "+" <- function(e1, e2) paste(e1, e2); print(add3(1)); "<" <- function(e1, e2) FALSE
  print(less(1, 4)); rm("+", "<"); print(c(add3(1), less(1, 4))) }
local1 <- function(x) { "*" <- function(a, b) a - b; y <- x; y * 4 }
local1(10)
arg1 <- function(x, "-" = function(a, b) a + b) { y <- x; y - 1 }
arg1(1)
c(10 * 4, 1 - 1)
# Integer overflow gives NA with one warning; NA goes on without one.
options(warn = 1)
overflow <- function() { s <- 2147483600; for (i in 1:100) s <- s + i; s }
overflow()
big <- function(x) { y <- x; y * y }
big(50000)
# Missing values, NaN and logical operands.
mix <- function() { n <- NA; i <- 3; d <- 2.5; z <- NaN; b <- TRUE
    list(n + i, i + n, d * z, z < d, i < n, b + b, b & (i > 1), d / 0, -d / 0, i %/% 2, i %% 2, i / 2, i ^ 2) }
mix()
nacond <- function(x) { y <- x; if (y < NA) 1 else 2 }
try(nacond(1))
nawhile <- function() { i <- 0; while (i < NaN) i <- i + 1; i }
try(nawhile())
# Arguments as operands: evaluated once, in order, and only by the
# built-in operator; a user's operator may leave them alone.
noisy <- function(v) { cat("evaluated", v, "\n"); v }
pair <- function(a, b) a + b
pair(noisy(1), noisy(2))
pair(2, 0.5)
pair(2147483647, 1)
try(pair(1, "x"))
lazyOp <- function(a) { "+" <- function(e1, e2) "not evaluated"; a + 1 }
lazyOp(noisy(3))
withDefault <- function(x, y = x * 2) if (x < y) x + y else 0
withDefault(3)
gv <- 10
useGlobal <- function(k) k - gv
useGlobal(1)
