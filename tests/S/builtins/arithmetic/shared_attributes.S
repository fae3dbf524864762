# The result of arithmetic carries the attributes of its operand; changing
# them on either side afterwards leaves the other as it was.
x <- c(a = 1, b = 2, c = 3)
r <- x * 2
names(r)[1] <- "A"
print(r)
print(x)
names(x)[3] <- "C"
print(r)
print(x)
# An operand local to the function that returns the result.
f <- function() { y <- c(p = 1, q = 2); y - 1 }
print(f())
# The operand rebound while the result is still a temporary.
g <- function() { y <- c(u = 1, v = 2); c(list(y * 10), { y <- 0; list(y) }) }
print(g())
# dim and dimnames: each side keeps its own after a change of the other.
m <- matrix(1:6, 2, dimnames = list(c("a", "b"), c("x", "y", "z")))
m2 <- m + 0.5
dimnames(m2)[[1]][2] <- "B"
print(m)
print(m2)
m[1, 1] <- 100
print(m2[1, 1])
# Many results from one named operand, each kept.
l <- list()
for (i in 1:3) l[[i]] <- x * i
names(l[[2]])[1] <- "two"
print(l)
# The unary operators as well: minus of names and of dimnames, not of flags.
u <- c(a = 1, b = 2)
v <- -u
names(v)[1] <- "z"
print(u)
print(v)
n <- -m
dimnames(n)[[2]][1] <- "first"
print(dimnames(m)[[2]])
print(n)
k <- !c(p = T, q = F)
names(k)[2] <- "Q"
print(k)
# And the mathematical functions.
w <- sqrt(c(a = 1, b = 4))
names(w)[2] <- "B"
print(w)
print(u)
e <- exp(m / 100)
dimnames(e)[[1]][1] <- "first"
print(dimnames(m)[[1]])
print(round(e, 3))
