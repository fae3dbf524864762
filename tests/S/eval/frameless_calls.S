# Calls whose body is computed from values at hand skip their frame; each
# shape below is called positionally (the road without a frame, where it
# serves) and with its argument named (the road of the frame), and the two
# values must be identical.
one <- as.integer(1)
m <- 1.5
big <- as.integer(2147483647)
inc1 <- function(x) x + 1
scl <- function(x, k = 2.5) x * k
lt <- function(n) if (n < 2) n else n - 1
cnd <- function(n) if (n > 0) 1.5 else one
two <- function(x, y) x - y
unused <- function(x, y) x * 2
ops <- function(a, b) c(
  identical(inc1(a), inc1(x = a)), identical(scl(a), scl(x = a)), identical(scl(a, b), scl(x = a, k = b)),
  identical(two(a, b), two(x = a, y = b)), identical(unused(a, b), unused(x = a, y = b)))
same <- function(a, b) c(ops(a, b), identical(lt(a), lt(n = a)), identical(cnd(a), cnd(n = a)))
# Operands: integer and double, NA, constants (T, NA, a literal), the
# caller's locals and operators on them.
same(one, m)
same(m, one)
ops(NA, 2)
ops(T, as.integer(NA))
r <- try(lt(NA), silent = T)
inherits(r, "Error")
same(0.25, -3)
k <- function(v, w) c(same(v - 1, w * 2), same(v, v + w), same(w / 4, v))
k(m, one)
k(one, 3)
c(inc1(one), inc1(m), scl(one), scl(m, one), lt(one), lt(m + 2), cnd(0), cnd(one), two(one, m), unused(m))
c(is.integer(inc1(one)), is.integer(lt(one)), is.integer(cnd(-1)), is.double(scl(one)))
# A value the frame's road hands back as it is (a constant bound at the
# opening, an if's constant branch) is the same object as on that road.
y <- cnd(-1)
z <- lt(T)
c(identical(y, one), identical(z, TRUE), identical(lt(T), TRUE))
# The caller's own operator computes its argument; an operator defined by the
# user in frame 1 replaces the library's in the body.
mine <- function(n) {
  "-" <- function(e1, e2) e1 * 100
  inc1(n - 1)
}
mine(3)
{
  "+" <- function(e1, e2) 42
  print(c(inc1(1.5), inc1(x = 1.5)))
  rm("+")
  print(inc1(1.5))
}
# Arguments never read are never evaluated; arguments with effects are
# evaluated once, at their first use, on the frame's road.
unused(m, stop("not evaluated"))
inc1({ cat("once\n"); 2 })
# A lazy argument of the caller is forced where the caller's frame forces it.
outr <- function(n) lt(n - 1) + inc1(n)
c(outr(m + 1), outr(n = one))
# Recursion: the leaves go without frames, the other calls with theirs.
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
c(fib(one * 15), fib(15.5), fib(as.integer(16)))
dep <- function(n) if (n < 1) 0 else dep(n - 1) + 1
dep(40)
# The calls a body's operator makes are computed whole as far as their
# bodies are had from values at hand, a few calls deep; each shape is
# checked against its twin whose calls name their arguments (the frames'
# road all the way).
fibn <- function(n) if (n < 2) n else fibn(n = n - 1) + fibn(n = n - 2)
tri <- function(n) if (n < 1) 0 else tri(n - 1) + n
trin <- function(n) if (n < 1) 0 else trin(n = n - 1) + n
g2 <- function(a, b) if (a < 1) b else g2(a - 1, b * 2) - g2(a - 1, b)
g2n <- function(a, b) if (a < 1) b else g2n(a = a - 1, b = b * 2) - g2n(a = a - 1, b = b)
h1 <- function(x, k = 3) if (x < 1) k else h1(x - 1) * 2
h1n <- function(x, k = 3) if (x < 1) k else h1n(x = x - 1) * 2
# A formal named as the function called: the call finds the function
# further on, as the look-up passes over the number.
ff <- function(fib) if (fib < 2) fib else fib(fib - 1) + 1
deep <- function(n) c(identical(fib(n), fibn(n)), identical(tri(n), trin(n)), identical(g2(n, m), g2n(n, m)),
  identical(h1(n), h1n(n)), identical(ff(n), fib(n - 1) + 1))
deep(one)
deep(as.integer(6))
deep(7.5)
c(g2(3, one), h1(4), h1(as.integer(2)), tri(as.integer(9)), ff(6))
c(is.integer(fib(as.integer(9))), is.integer(tri(as.integer(4))), is.double(h1(as.integer(3))))
# A name beginning with one dot is read as any other (sapply's .x); a ".."
# name and a lazy dotted argument go by the frames' road.
dots <- function(.v) c(identical(inc1(.v), inc1(x = .v)), identical(lt(.v), lt(n = .v)))
c(dots(m), dots(one), dots(m + 1))
dd <- function(...) c(inc1(..1), inc1(x = ..1))
dd(one, 2)
c(sapply(c(one, 2), function(x) x * 2.5), sapply(c(3, 0.5), lt), sapply(1:3, scl, 2))
# Deeper than the calls computed whole: the calls near the leaves go whole,
# the others open their frames.
deep(as.integer(12))
deep(13.5)
# A recursion in the second operand only is computed before the first.
rs <- function(n) if (n < 1) 0 else fib(4) + rs(n - 1)
rsn <- function(n) if (n < 1) 0 else fib(n = 4) + rsn(n = n - 1)
c(rs(30), identical(rs(30), rsn(30)), identical(rs(as.integer(5)), rsn(as.integer(5))))
r <- try(fib(NA), silent = T)
inherits(r, "Error")
r <- try(inc1(nowhere), silent = T)
inherits(r, "Error")
{
  # The nesting limit holds whatever road each call takes.
  options(expressions = 100)
  r <- try(dep(200), silent = T)
  print(inherits(r, "Error"))
  print(dep(20))
  options(expressions = 256)
  print(inc1(big))
  print(ops(big, big))
  # An integer overflow below gives its warning on the frames' road.
  dbl <- function(n) if (n < 1) big else dbl(n - 1) + dbl(n - 1)
  dbln <- function(n) if (n < 1) big else dbln(n = n - 1) + dbln(n = n - 1)
  print(c(dbl(2), identical(dbl(2), dbln(2))))
  # The same with the recursion second, which goes first without frames.
  ovf <- function(n) if (n < 1) one else big + ovf(n - 1)
  ovfn <- function(n) if (n < 1) one else big + ovfn(n = n - 1)
  print(c(ovf(3), identical(ovf(3), ovfn(3))))
}
