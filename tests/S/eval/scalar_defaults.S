# Defaults that are single constants, read by an operator in the body: the
# value is the default's, the argument still counts as missing, and a change
# to the argument in one call never reaches the function's default or the
# next call.
g <- function(x, k = 2.5) x * k
s <- 0
for (i in 1:4) s <- s + g(i)
s
c(g(2), g(2, 4), g(2, k = 0.5))
grow <- function(x, k = 2.5) { k <- k + x; k }
c(grow(1), grow(1), grow(10))
h <- function(x, k = 2.5) { for (j in 1:3) k <- k + x; k }
c(h(1), h(1))
g
kinds <- function(x, n = 3, b = T, m = NA) c(x + n, x * b, x + m)
kinds(0.5)
kinds(2)
seen <- function(x, k = 2) { v <- x + k; c(v, missing(k)) }
c(seen(1), seen(1, 5))
# A default that is code is evaluated when first used, in the frame.
later <- function(x, k = x * 2) x + k
later(3)
# Calls in a loop that keep their values.
kept <- list()
for (i in 1:3) kept[[i]] <- g(i)
unlist(kept)
# Elements assigned into a default bound from the function's constant: the
# call's own copy changes, the function and the next call keep 2.5.
bumped <- function(x, k = 2.5) { k[1] <- k + x; k[2] <- x; k }
c(bumped(1), bumped(1), bumped(10))
bumped
first <- function(x, k = 4) { v <- k; k[1] <- 0; c(v, k, x * k) }
c(first(1), first(2))
options(check = T)
c(grow(1), grow(1), h(1), seen(1))
options(check = F)
