# Sums, means and variances with and without NA removal on double and
# integer data (the values by hand), rowsum by group, the transpose index.
m <- matrix(c(1, NA, 3, 4, 5, 6), 2)
rowSums(m)
rowSums(m, na.rm = T)
colSums(m)
colMeans(m, na.rm = T)
rowMeans(m, na.rm = T)
k <- as.integer(c(1:5, NA))
dim(k) <- c(3, 2)
rowSums(k)
rowSums(k, na.rm = T)
colSums(k, na.rm = T)
storage.mode(colSums(k, na.rm = T))
colVars(matrix(c(1, 2, 4, 5, 10, 10, 10, 10), 4))
rowVars(matrix(c(1, 2, 4, 3, 5, 9), 2))
colStdevs(matrix(c(2, 4, 4, 4, 5, 5, 7, 9), 8))
a <- array(1:24, c(2, 3, 4))
rowSums(a)
colSums(a, dims = 2)
labelled <- matrix(1:4, 2, dimnames = list(c("a", "b"), c("x", "y")))
rowSums(labelled)
colMeans(labelled)
rowsum(c(1, 2, 3, 4), c(2, 1, 2, 3))
rowsum(matrix(c(1, 2, 3, 4, 10, NA, 30, 40), 4), c("b", "a", "b", "c"))
.C("S_transpose", integer(6), as.integer(2), as.integer(3))[[1]]
# Dims beyond the array are refused by the summary called (a vector x:
# session/linear_algebra_errors).
r <- try(colMeans(a, dims = 3))
# A data frame is summarised as the matrix of its columns, labels kept;
# data that are no numbers are refused by the summary called.
df <- data.frame(first = c(1, 2, NA), second = c(4, 5, 6))
rowSums(df)
colMeans(df, na.rm = T)
r <- try(colSums(data.frame(a = 1:2, f = factor(c("x", "y")))))
r <- try(rowMeans(matrix(c("a", "b"), 1)))
