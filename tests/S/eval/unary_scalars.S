# -x, +x and !x of one scalar: the values and modes of the scalar roads equal
# those of a length-2 operand, which takes the general road, in a function
# and at top level, with and without checking.
ni <- as.integer(NA)
big <- as.integer(2147483647)
values <- list(3, 0, -7, ni, big, -big, T, F, NA, 2.5, 0.0, -0.0, NA + 0.5, 0.0/0.0,
               1/0, -1/0)
bodies <- list(function(a) -a, function(a) +a, function(a) !a)
statements <- function(a) { r1 <- -a; r2 <- +a; r3 <- !a; list(r1, r2, r3) }
arguments <- function(a) list(-a, +a, !a)
# The sign of a zero shows in its reciprocal.
same <- function(x, y) identical(x, y) && (!is.numeric(x) || identical(1/x, 1/y))
differences <- function() {
    bad <- character(0)
    for (a in values) {
        general <- arguments(c(a, a))
        each <- list(bodies[[1]](a), bodies[[2]](a), bodies[[3]](a))
        for (r in list(each, statements(a), arguments(a)))
            for (k in 1:3)
                if (!same(r[[k]], general[[k]][1]))
                    bad <- c(bad, paste(format(a), k, format(r[[k]]), format(general[[k]][1])))
    }
    bad
}
differences()
top <- character(0)
for (a in values) {
    general <- arguments(c(a, a))
    here <- list(-a, +a, !a)
    for (k in 1:3) if (!same(here[[k]], general[[k]][1])) top <- c(top, paste(a, k))
}
top
options(check = T)
differences()
options(check = F)

# Known values and modes.
m <- function(a) c(storage.mode(-a), storage.mode(+a), storage.mode(!a))
m(T)
m(2)
m(2.5)
f <- function(a) list(-a, +a, !a)
f(T)
f(ni)
f(NA + 0.5)
1/f(0.0)[[1]]
f(-big)
# In a loop, as an operand.
s <- function(n) { s <- 0; for (i in 1:n) s <- s + -i; s }
s(10)
# A local or a user's operator of that name comes first.
u <- function(a) { "-" <- function(e1, e2) "mine"; -a }
u(2)
v <- function(a) { "!" <- function(x) "not"; !a }
v(3)
(!3)
# Names and other values take the general road.
-c(a = 2)
+list(1)
u <- function(a) -a
try(u("a"))
"done"
