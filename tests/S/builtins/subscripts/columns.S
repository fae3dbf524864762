# One column of a matrix at each kind of row subscript: values are
# column digit then row digit, so every result shows the rows it read;
# names come from the row dimnames, and drop = F keeps both dimnames.
m <- matrix(c(11:15, 21:25, 31:35), 5, 3)
m[, 2]
m[c(4, 1, 3, 1), 3]
m[c(2, NA, 5), 1]
m[c(0, 2, 0, 5), 2]
m[-c(2, 4), 3]
m[c(T, NA, F), 2]
m[2:4, 3]
m[integer(0), 2]
m[3, 2]
m[c(1.9, 2.2), 3]
m[c(5, 1), -c(1, 3)]
m[c(5, 1), c(F, F, T)]
n <- m
dimnames(n) <- list(c("a", "b", "c", "d", "e"), c("x", "y", "z"))
n[, "y"]
n[c(4, 1, NA), 3]
n[c("e", "b"), "z"]
n[-1, 1, drop = F]
n[c(2, 2), 2, drop = F]
n[4, "x"]
n[4, 1, drop = F]
d <- matrix(c(1.5, NA, 3.5, 4.5), 2, 2)
d[c(2, 1), 1]
d[, 2]
l <- matrix(c(T, F, NA, T), 2, 2)
l[c(2, 2, 1), 2]
s <- matrix(c("p", "q", "r", "s"), 2, 2)
s[c(2, 1), 2]
