# Subscripts of vectors: negative with zeros, logical with NA and recycled,
# beyond the end, and replacements that extend, recycle or skip NA.
# Piped, the recycling warning prints at the end of its own task, not of
# the file (vector.piped.out).
x <- c(10, 20, 30, 40, 50)
x[c(-1, 0, -3)]
length(x[c(0, 0)])
x[c(TRUE, NA)]
x[c(FALSE, TRUE)]
x[10]
x[c(2, 7, 0, 1)]
length(x[-(1:5)])
y <- 1:3
y[10] <- 1
y
z <- 1:3
z[1:6] <- 1:4
z
w <- c(1, 2, 3, 4)
w[c(1, NA, 3)] <- c(10, 20)
w
v <- 1:4
v[-1] <- 0
v
