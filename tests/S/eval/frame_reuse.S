# Frames of the same depth follow one another: what a call leaves behind
# (its frame seen through sys.frame, its function and call, exit actions,
# the ..N locals, lazy arguments) belongs to that call alone.

# A frame kept after its call keeps its own values when the next call of
# the same depth runs.
keep <- function(a, b) { z <- a + b; sys.frame() }
e1 <- keep(1, 2)
e2 <- keep(10, 20)
unlist(e1)
unlist(e2)
named <- function(a, b) { z <- a * b; list(frame = sys.frame(), call = sys.call(), fun = sys.function()) }
r1 <- named(2, 3)
r2 <- named(b = 7, 5)
unlist(r1$frame)
r1$call
unlist(r2$frame)
r2$call
identical(r1$fun, named)

# A call with many locals, then one with other names at the same depth:
# neither sees the other's names.
many <- function(x) {
	a1 <- 1; a2 <- 2; a3 <- 3; a4 <- 4; a5 <- 5; a6 <- 6; a7 <- 7; a8 <- 8
	a9 <- 9; a10 <- 10; a11 <- 11; a12 <- 12; a13 <- 13; a14 <- 14; a15 <- 15
	x + a1 + a15
}
few <- function(y) { w <- y; c(exists("a15", frame = sys.nframe()), exists("w", frame = sys.nframe())) }
c(many(1), many(2))
few(3)
wide <- function(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
	p19, p20, p21, p22, p23, p24, p25, p26, p27, p28, p29, p30) c(p1, p30, nargs())
wide(1, p30 = 30)
grows <- function(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
	p19, p20, p21, p22, p23, p24, p25, p26, p27, p28, p29, p30) {
	b1 <- 1; b2 <- 2; b3 <- 3; b4 <- 4; b5 <- 5; b6 <- 6; b7 <- 7; b8 <- 8; b9 <- 9; b10 <- 10
	b11 <- 11; b12 <- 12; b13 <- 13; b14 <- 14; b15 <- 15; b16 <- 16; b17 <- 17; b18 <- 18
	b19 <- 19; b20 <- 20; b21 <- 21; b22 <- 22; b23 <- 23; b24 <- 24; b25 <- 25
	c(p1, b1 + b25, exists("b13", frame = sys.nframe()))
}
grows(7)
grows(8)
narrow <- function(q) q * 2
narrow(4)

# ..N locals and missing() in frames of the same depth.
dots <- function(a, ...) c(missing(a), ..2 + a)
dots(1, 2, 3)
dots(10, 20, 30, 40)
tail2 <- function(...) c(..1, ..3)
tail2(1, 2, 3)
mf <- function(a, b) c(missing(a), missing(b))
mf(1)
mf(, 2)

# Exit actions belong to their own call.
ex <- function(x) { on.exit(cat("exit", x, "\n")); x * 2 }
ex(1)
noex <- function(x) x + 0
noex(5)
ex(2)

# A lazy argument is read when first used: a change of the caller's
# variable before that is seen; an argument is evaluated once.
lazy <- function(x, y) { y; x }
v <- 1
lazy(v, v <- 2)
caller <- function() { u <- 1; r <- lazy(u, u <- 3); c(r, u) }
caller()
once <- function(x) c(x, x)
once({ cat("evaluated\n"); 4 })

# Recursion through the same depths again and again.
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
c(fib(10), fib(12))

# Values made in a call outlive it: through two frames, under two names
# (a change through one is not seen through the other), as a local of the
# caller changed in place, and added up over many calls.
mk <- function(n) numeric(n) + 1
through <- function(n) mk(n)
a <- through(3)
b <- a
b[2] <- 5
a
b
local.change <- function() { v <- mk(2); w <- v; v[1] <- 9; list(v, w) }
unlist(local.change())
total <- function(k) { s <- 0; for (i in 1:k) s <- s + mk(2) * i; s }
total(100)
same <- function(x) x
y <- c(4, 5)
z <- same(y)
z[1] <- 0
y
z

# An argument that is a name is read in the caller's frame when it is used:
# a lazy argument of the caller, a default of the caller, a name found
# beyond the caller's frame, a constant name, a local changed meanwhile.
twice <- function(b) b * 2
calls.twice <- function(a) twice(a)
calls.twice({ cat("calls.twice's argument\n"); 5 })
with.default <- function(x, y = x + 1) twice(y)
with.default(3)
top.value <- 10
from.top <- function() twice(top.value)
from.top()
constant <- function(T) twice(T)
constant(7)
changed <- function() { u <- 1; k <- function(p, q) { q; p }; k(u, u <- 4) }
changed()
