# Element stores into vectors whose names another vector holds too (the
# result of arithmetic, a copy, an argument): the names stay the store's
# target's, and a later change of either vector's names leaves the other's.
x <- c(a = 1, b = 2, c = 3)
y <- x * 2
y[2] <- 0
y
names(y)[1] <- "z"
y
x
z <- x
z[c(T, F, T)] <- c(7, 8)
names(z)[2] <- "q"
z
x
f <- function(v) { v[1] <- -1; names(v)[3] <- "w"; v }
f(x)
x
g <- x
g[5] <- 9
g
x
h <- x
h[["b"]] <- 5
names(h) <- toupper(names(h))
h
x
m <- x > 1
m[1] <- NA
names(m)[2] <- "two"
m
x > 1
