# Assigning at a new name: the vector grows by an element of that name,
# whether it was empty, unnamed or named; numeric positions add no names.
r <- character(0)
r["u"] <- "v"
r
names(r)
x <- numeric(0)
x["a"] <- 1
x
y <- 1:2
y["q"] <- 5
y
names(y)
l <- list()
l["a"] <- 2
l
z <- c(a = 1, b = 2)
z["c"] <- 3
z
z[c("d", "a")] <- c(4, 10)
z
f <- c(T, F)
f[c("g", "h")] <- NA
f
k <- character(0)
k[c("p", "q")] <- c("one", "two")
k["p"]
n <- 1:3
n[5] <- 9
n
names(n)
