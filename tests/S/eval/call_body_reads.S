# A call's body computed from values at hand reads its arguments (a name
# the caller holds, a constant default, an operator on the caller's
# scalars) without binding them; when the general road takes over, for a
# value the direct road does not compute or for an if's branch, it finds
# the same values, and an if binds what its condition read before its
# branch runs.
one <- as.integer(1)
m <- 1
gi <- function(x, y) x + y
scl <- function(x, k = 2.5) x * k
c(gi(m, 2), gi(m - 3, m * 2), scl(m), scl(m + 1), scl(2, k = 4), scl(k = 2, 3))
scl(1:3)
scl(m, c(1, 2))
lf <- function(n) if (n < 2) n else -1
dl <- function(n = 1.5) if (n < 2) n else 0
c(lf(0.5), lf(m), lf(m - 1), lf(m + 1), dl(), dl(3))
c(is.integer(lf(one)), is.integer(lf(one + one)), is.double(lf(m)))
# The branch on the general road sees the argument the condition read bound
# in the frame; a name read twice by the condition is bound once.
br <- function(n) if (n > 2) n else names(sys.frame())
tw <- function(n) if (n <= n) c(names(sys.frame()), n) else 0
c(br(m - 1), br(m + 5), tw(m + 1))
bo <- function(n, k) if (n > 0) n * k else k - n
c(bo(m, 2.5), bo(m - 3, 2), bo(k = m, n = 4))
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
c(fib(m + 19), fib(one * 10), fib(20.5))
r <- try(lf(NA))
c(inherits(r, "Error"), lf(m))
{
  big <- as.integer(2147483647)
  print(gi(big, one))
}
