# ellipsoidhull holds every point (d2 within p + tol), its predict gives
# points on the boundary, one variable gives the interval; the mistakes.
x <- rbind(c(0, 0), c(2, 1), c(1, 3), c(-1, 2), c(0.5, 1), c(3, 3), c(1, -1))
e <- ellipsoidhull(x)
e$conv
e$d2 <= 2 + 0.01 && e$eps == e$d2 - 2
inside <- apply(((x - rep(e$loc, rep(7, 2))) %*% solve(e$cov)) * (x - rep(e$loc, rep(7, 2))), 1, sum)
max(inside) <= e$d2 * (1 + 1e-12)
b <- predict(e, 9)
dim(b)
on <- apply(((b - rep(e$loc, rep(9, 2))) %*% solve(e$cov)) * (b - rep(e$loc, rep(9, 2))), 1, sum)
max(abs(on - e$d2)) < 1e-10
abs(sum(e$wt) - 1) < 1e-12
# the four corners of a square: the circle through them at once
s <- ellipsoidhull(rbind(c(0, 0), c(1, 0), c(0, 1), c(1, 1)))
s$it
s$loc
s$cov
s$d2
s
# one variable: the interval
ellipsoidhull(c(3, 1, 7))$loc
predict(ellipsoidhull(c(3, 1, 7)))
# too few iterations: conv is F and a warning, shown by the error after
print(ellipsoidhull(x, maxit = 1)$conv)
r <- try(ellipsoidhull(rbind(c(0, 0), c(1, 1), c(2, 2), c(3, 3))))
r <- try(ellipsoidhull(rbind(c(0, 0), c(1, 1))))
r <- try(ellipsoidhull(rbind(c(0, 1), c(1, 1), c(2, 1))))
r <- try(ellipsoidhull(rbind(c(0, 0), c(1, NA), c(2, 2))))
r <- try(ellipsoidhull(x, tol = 0))
r <- try(predict(ellipsoidhull(cbind(x, x[, 1]^2)), 5))
