# Products of integer, mixed and complex operands by the level-3 routines,
# checked against hand-worked values and element-by-element sums.
x <- 1:6
dim(x) <- c(3, 2)
storage.mode(x)
storage.mode(x %*% 1:2)
x %*% 1:2
crossprod(x)
storage.mode(crossprod(x))
crossprod(x, 1:3)
1:3 %*% x
z <- matrix(c(1i, 2, 3, 4i), 2)
crossprod(z)
crossprod(z, z)
x[1:2, ] %*% z
# crossprod of one operand fills its upper triangle from the lower one.
m <- matrix((1:35 * 7) %% 11 - 5, 7, 5)
cp <- crossprod(m)
sums <- matrix(0, 5, 5)
for(i in 1:5) for(j in 1:5) sums[i, j] <- sum(m[, i] * m[, j])
all(cp == sums)
cp <- crossprod(m, m[, 3:1])
for(i in 1:5) for(j in 1:3) sums[i, j] <- sum(m[, i] * m[, 4 - j])
all(cp == sums[, 1:3])
# The compiled half refuses extents that do not describe its operands.
r <- try(.Call("s_matrix_product", 1:4, 1:4, c(2, 2, 3), 0))
r <- try(.Call("s_matrix_product", 1:4, 1:4, c(2, 3, 2), 2))
