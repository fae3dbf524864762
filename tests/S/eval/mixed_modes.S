# An integer with a double in scalar code (1 and the index of 1:n are
# integers, an accumulator a double): the values and modes of the scalar
# roads equal those of length-2 operands, which take the general road, in a
# function and at top level, with and without checking.
ni <- as.integer(NA)
big <- as.integer(2147483647)
pairs <- list(list(3, 0.5), list(0.5, 3), list(-7, 2.5), list(ni, 2.5), list(2.5, ni),
              list(NA + 0.5, 3), list(0.0/0.0, 3), list(3, 0.0/0.0), list(5, 0.0),
              list(-5, 0.0), list(0, 0.0), list(0.0, 0), list(1/0, 3), list(3, -1/0),
              list(big, 0.5), list(-big, -1.5), list(7, 7.0), list(2, 0.5))
# Each operator as a function's whole body, as a statement, and as an
# argument (the roads of scalar code).
bodies <- list(function(a, b) a + b, function(a, b) a - b, function(a, b) a * b,
               function(a, b) a / b, function(a, b) a ^ b, function(a, b) a %/% b,
               function(a, b) a %% b, function(a, b) a < b, function(a, b) a <= b,
               function(a, b) a == b, function(a, b) a != b, function(a, b) a > b,
               function(a, b) a >= b)
statements <- function(a, b) {
    r1 <- a + b; r2 <- a - b; r3 <- a * b; r4 <- a / b; r5 <- a ^ b; r6 <- a %/% b
    r7 <- a %% b; r8 <- a < b; r9 <- a <= b; r10 <- a == b; r11 <- a != b
    r12 <- a > b; r13 <- a >= b
    list(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13)
}
arguments <- function(a, b)
    list(a + b, a - b, a * b, a / b, a ^ b, a %/% b, a %% b, a < b, a <= b, a == b,
         a != b, a > b, a >= b)
# In a loop that accumulates: the accumulator is rebound in place.
accumulated <- function(a, b) { s <- b; for (k in 1:3) s <- s + a; s }
differences <- function() {
    bad <- character(0)
    for (p in pairs) {
        a <- p[[1]]; b <- p[[2]]
        general <- arguments(c(a, a), c(b, b))
        each <- list()
        for (k in 1:13) each[[k]] <- bodies[[k]](a, b)
        roads <- list(each, statements(a, b), arguments(a, b))
        for (r in roads)
            for (k in 1:13)
                if (!identical(r[[k]], general[[k]][1]))
                    bad <- c(bad, paste(format(a), format(b), k, format(r[[k]]), format(general[[k]][1])))
        if (!identical(accumulated(a, b), b + a + a + a)) bad <- c(bad, paste("accumulated", a, b))
    }
    bad
}
differences()
# The same at top level.
top <- character(0)
for (p in pairs) {
    a <- p[[1]]; b <- p[[2]]
    general <- arguments(c(a, a), c(b, b))
    here <- list(a + b, a - b, a * b, a / b, a ^ b, a %/% b, a %% b, a < b, a <= b, a == b,
                 a != b, a > b, a >= b)
    for (k in 1:13)
        if (!identical(here[[k]], general[[k]][1])) top <- c(top, paste(a, b, k))
}
top
options(check = T)
differences()
options(check = F)

# Known values and modes.
f <- function(i, x) c(i + x, x - i, i * x, x / i, i ^ x)
f(3, 0.5)
g <- function(i, x) c(i < x, x <= i, i == x, i != x, x > i, i >= x)
g(7, 7.0)
g(ni, 7.5)
h <- function(i, x) c(storage.mode(i + x), storage.mode(x * i), storage.mode(i < x))
h(2, 0.5)
d <- function(i, x) c(i / x, -i / x, x / x)
d(5, 0.0)
z <- function(i, x) c(i + x, x * i, i - x)
z(ni, 1.5)
z(2, NA + 0.5)
# A double sum over an integer index stays exact where an integer sum would
# overflow to NA.
s1 <- function(n) { s <- 0.5; for (i in 1:n) s <- s + i; s }
s1(100000)
w <- function(n) { i <- 0.5; while (i < n) i <- i + 1; i }
w(1000)
# Integer overflow between two integers keeps its NA and its warning.
options(warn = 1)
o <- function(i) i + 1
o(big)
o(big) + 0.5
