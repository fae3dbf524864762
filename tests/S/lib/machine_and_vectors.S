# The machine's constants, is.finite, is.matrix and is.array, rownames and
# colnames, rle, kronecker, head and tail, substr.
.Machine$integer.max
is.integer(.Machine$integer.max)
.Machine$integer.max == 2^31 - 1
c(1 + .Machine$double.eps == 1, 1 + .Machine$double.eps / 2 == 1, 1 - .Machine$double.neg.eps == 1)
c(.Machine$double.xmax * 2 == Inf, .Machine$double.xmax < Inf, .Machine$double.xmin / 2 > 0)
.Machine$double.xmin == 2^-1022
.Machine$single.eps == 2^-23
# is.finite keeps names and dims; not finite for anything but numbers.
is.finite(c(a = 1, b = NA, c = Inf, d = -Inf, e = 0/0))
is.finite(matrix(c(1, NA, 3, -Inf), 2))
is.finite(1:3)
is.finite(c(T, NA))
is.finite(complex(real = 1, imaginary = Inf))
is.finite(c("1", "a"))
is.finite(numeric(0))
m <- matrix(1:6, 2)
d <- data.frame(a = 1:8, b = letters[1:8])
c(is.matrix(m), is.matrix(1:3), is.matrix(array(1:8, c(2, 2, 2))), is.matrix(d))
c(is.array(m), is.array(array(1:3, 3)), is.array(1), is.array(d), is.array(NULL))
# rownames and colnames, set and taken away; data frames too.
rownames(m)
rownames(m) <- c("a", "b")
colnames(m) <- c("x", "y", "z")
m
rownames(m)
colnames(m)
rownames(m) <- NULL
m
colnames(m) <- NULL
dimnames(m)
rownames(d)[1:3]
colnames(d)
colnames(d) <- c("A", "B")
names(d)
d2 <- data.frame(a = 1:2)
rownames(d2) <- c("x", "y")
d2
e <- try(rownames(m) <- c("a", "b", "c"))
v <- 1:3
e <- try(colnames(v) <- "a")
# Runs: each NA a run of its own; back again.
r <- rle(c(1, 1, 2, NA, NA, 3, 3, 3))
r$lengths
r$values
inverse.rle(r)
r
rle(c("a", "a", "b"))$lengths
rle(c(T, T, F, F, F))$values
rle(integer(0))$lengths
inverse.rle(rle(c(5, 5, 5)))
# kronecker: blocks X[i, j] * Y, vectors stay vectors.
kronecker(diag(2), matrix(1:4, 2))
kronecker(1:2, 1:3)
kronecker(matrix(1:2, 1), c(10, 20))
kronecker(matrix(1:4, 2), diag(2), "+")
dim(kronecker(array(1:8, c(2, 2, 2)), matrix(1, 3, 1)))
# head and tail: n 6 by default, negative n counts from the other end.
head(1:10)
tail(1:10)
head(1:10, 3)
tail(1:10, 3)
head(1:10, -7)
tail(1:10, -8)
head(1:3, 10)
head(1:3, -5)
head(c(a = 1, b = 2, c = 3), 2)
head(letters, 3)
head(list(1, "a", T), 2)
head(matrix(1:20, 10), 2)
tail(matrix(1:20, 10), 3)
tail(m, 1)
head(d, 3)
tail(d, 2)
head(numeric(0))
# substr: start and stop recycled to the strings; substr<- keeps lengths.
substr(c("abcdef", "xy", ""), 2, 4)
substr("abc", 0, 10)
substr(c("abc", "def"), c(1, 2), 2)
substr(character(0), 1, 2)
substr(12345, 2, 3)
substr("abc", NA, 2)
s <- c(a = "abcdef", b = "xyz")
substr(s, 2, 3) <- "ZZZZ"
s
s <- "abcdef"
substr(s, 2, 5) <- "Z"
s
s <- c("abc", "defg")
substr(s, 3, 10) <- c("12345", "9")
s
