# matrix: by columns, by rows, one extent from the data length, dimnames.
matrix(1:6, 2)
matrix(1:6, ncol = 2, byrow = T)
matrix(c("a", "b", "c", "d"), 2, dimnames = list(c("r1", "r2"), c("A", "B")))
matrix(0, 2, 2)
matrix(1:3)
dim(matrix(numeric(0), 0, 3))
# array recycles silently; extents and their counts.
a <- array(1:24, 2:4)
dim(a)
array(1:3, c(2, 4))
c(nrow(a), ncol(a), NROW(1:5), NCOL(1:5), NROW(a), NCOL(a))
# t and aperm: a[i, j, k] is aperm(a)[k, j, i]; dimnames follow.
m <- matrix(1:6, 2, dimnames = list(c("a", "b"), c("x", "y", "z")))
t(m)
t(1:3)
t(c(u = 1, v = 2))
b <- aperm(a, c(3, 1, 2))
dim(b)
c(a[2, 3, 4], b[4, 2, 3], a[1, 2, 3], b[3, 1, 2])
identical(aperm(b, c(2, 3, 1)), a)
# row and col numbers.
row(matrix(0, 2, 3))
col(matrix(0, 2, 3))
# Without rows or columns: empty, of the matrix's extents.
c(dim(row(matrix(0, 0, 3))), dim(col(matrix(0, 0, 3))), dim(row(matrix(0, 3, 0))), dim(col(matrix(0, 3, 0))))
# diag: of a matrix, the identity, a diagonal matrix, and its replacement.
diag(matrix(1:12, 3))
diag(3)
diag(c(2, 5))
diag(1, 2, 3)
d <- matrix(0, 3, 3)
diag(d) <- c(7, 8, 9)
d
diag(d) <- 1
d
# dimnames forms: a NULL component leaves that extent unlabelled.
dimnames(m) <- list(NULL, c("p", "q", "r"))
m
dimnames(m)
dimnames(m) <- list(c("s", "t"), NULL)
m
dimnames(m) <- NULL
m
