# The value of a statement that nothing keeps goes at once and its storage
# serves the next one; values kept by a name, in a list, in a caller's
# result or past an error stay as they were.

# Discarded call values between kept ones, in one loop.
g <- function(x) x + 1
kept <- list()
last <- 0
for (i in 1:200) { g(i); last <- g(i * 2); g(-i); if (i %% 50 == 0) kept[[length(kept) + 1]] <- last }
c(last, unlist(kept))

# A value kept past loops whose values go, inside a call.
h <- function(n) { for (i in 1:n) g(i); r <- g(n); for (i in 1:n) g(-i); c(r, g(r)) }
h(100)

# Recursion deeper than the frames with storage kept for them, discarding
# values at every level on the way down and back.
options(expressions = 5000)
down <- function(n) { if (n == 0) return(0); for (i in 1:3) g(n); v <- down(n - 1) + g(n) - n; g(v); v }
down(300)
down(20)

# Integers, logicals and complex values discarded the same way.
one <- as.integer(1)
for (i in 1:50) { i + one; i > 3; complex(real = i, imaginary = 1) }
w <- as.integer(c(7, 8))
for (i in 1:50) { w + one; w > 7; w * 2.5 }
c(w, mode(w))

# An error unwinding frames that discarded values; the same depths again.
bad <- function(n) { g(n); if (n == 0) stop("bottom"); bad(n - 1) + g(n) }
r <- try(bad(250))
class(r)
down(250)

# Dropped call values that something else holds: the callee bound them in
# frame 1, in a list of frame 1 or in its caller's frame, or handed back an
# argument the caller holds.  Each must stay whole after the drop.
keep1 <- function(i) { v <- i * 2; assign("held", v, frame = 1); v }
keep2 <- function(i) { v <- c(i, -i); assign("box", c(box, list(v)), frame = 1); v }
keep3 <- function(i) { v <- i + 0.5; assign("mine", v, frame = sys.parent()); v }
same <- function(x) x
drops <- function(n) {
    mine <- 0
    a <- c(1.5, 2.5)
    for (i in 1:n) { keep1(i); keep2(i); keep3(i); same(a) }
    j <- 0
    while (j < 3) { j <- j + 1; keep3(j * 10) }
    repeat { keep1(100); break }
    list(mine, a)
}
report <- function(n) {
    assign("box", list(), frame = 1)
    r <- drops(n)
    print(list(r, held, length(box), box[[n]]))
}
report(4)
# The same with the storage checks on.
options(check = T)
report(2)
options(check = F)

# Discarded calls whose body the operators compute at once, where the
# general road must still run: a user's operator is called each time, an
# argument's side effect happens once, an overflow warns each time.
inner <- function(x) x + 1
calls <- 0
user <- function(n) {
    assign("+", function(e1, e2) { calls <<- calls - -1; 0 }, frame = 1)
    for (i in 1:n) inner(i)
    remove("+", frame = 1)
    for (i in 1:n) inner(i)
    c(calls, inner(1))
}
r <- user(4)
r
seen <- 0
noisy <- function() { seen <<- seen - -1; 5 }
for (i in 1:3) inner(noisy())
c(seen, inner(2))
gi <- function(x) x + one
big <- as.integer(2147483647)
for (i in 1:2) gi(big)
