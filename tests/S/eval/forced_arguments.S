# Arguments that are an operator on the caller's numbers are forced once,
# as the caller's frame sees the operator and the names, into a value of
# the callee's own: changing it there leaves every other name alone.  An
# operator of the caller's own, a missing value, an overflow and mixed
# modes take the usual road.
k <- 5
bump <- function(n) { m <- n; n <- n + 1; n <- n + 1; c(m, n) }
bump(k - 1)
k
inner <- function(n) { n <- n * 10; n }
outside <- function(i) { j <- i + 0; r <- inner(j + 1); c(i, j, r) }
outside(2)
both <- function(a, b) { a <- a + 1; c(a, b) }
wrap <- function(x) both(x + 1, x + 1)
wrap(1)
callee <- function(n) n
caller <- function() { "-" <- function(e1, e2) 99; callee(5 - 1) }
caller()
callee(5 - 1)
plus.na <- function(x) is.na(callee(x + 1))
plus.na(NA)
one <- as.integer(1)
big <- function(i) callee(i + one)
big(as.integer(2147483646))
lt <- function(x, y) if (x < y) "less" else "not"
mixed <- function(i) lt(i + one, i * 2.5)
mixed(as.integer(3))
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
fib(15)
# Last, so that its warning comes at the same place in both ways of running.
big(as.integer(2147483647))
