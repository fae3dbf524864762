# A call whose value is one of its own arguments or locals hands that value
# back to its caller: the value stays right when the caller changes it in
# place, when another name holds it, through several levels of calls and
# after the caller's frame is gone.

id <- function(x) x
# Computed in the caller, returned as it is, then changed in place while a
# second name holds it.
h1 <- function() { a <- 5; b <- id(a - 1); c <- b; b[1] <- 100; c(b, c, a) }
h1()
# Held by the caller under its own name: the callee's copy is its own.
h2 <- function() { a <- c(1, 2, 3); b <- id(a); b[2] <- 0; c(a, b) }
h2()
# Several levels down and back; the deepest argument is made by the caller.
through <- function(n, v) if (n == 0) v else through(n - 1, v)
h3 <- function() { k <- 2; r <- through(5, k * 3); s <- r; r[2] <- 7; list(r, s, k) }
h3()
# A local of the callee, alone or also bound to a second local.
one.local <- function(x) { y <- x * 2; y }
two.locals <- function(x) { y <- x * 2; z <- y; y }
c(one.local(4), two.locals(4))
# Default and missing argument values returned.
dflt <- function(x, y = x + 1) y
c(dflt(1), dflt(1, 10))
# Kept after the frames that made it end, among later calls of the same depth.
keep <- function(i) id(i * 10)
kept <- list()
for (i in 1:4) kept[[i]] <- keep(i)
unlist(kept)
grow <- function(n) { s <- id(n + 0); for (i in 2:4) s[i] <- s[i - 1] * 2; s }
g <- grow(3)
other <- grow(5)
c(g, other)
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
c(fib(15), fib(1), fib(0))

# The callee's view of the calls: the same after deeper calls have come and
# gone.
depth <- function(n) if (n == 0) length(sys.calls()) else depth(n - 1)
c(depth(12) - depth(2), depth(2) - depth(0))
who <- function(n) if (n == 0) sys.call() else who(n - 1)
who(3)
last.frame <- function(n, v) if (n == 0) { v; unlist(sys.frame()) } else last.frame(n - 1, v + 1)
last.frame(3, 1)
