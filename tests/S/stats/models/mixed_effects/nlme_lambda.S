# The correlation factors of the nonlinear fit: one upper-triangular block
# per group, consecutive, with R'R the group's correlation matrix.
tm <- as.double(c(0, 1, 2, 0, 1, 3, 4))
f <- .C("nlme_lambda", par = c(0.5, 0), c(3, 4), c(0, 3), 4, 2, tm, 1, out = double(32))
f$par
R1 <- matrix(f$out[1:9], 3, 3)
R2 <- matrix(f$out[10:25], 4, 4)
phi <- (exp(0.5) - 1) / (exp(0.5) + 1)
G2 <- phi^abs(outer(tm[4:7], tm[4:7], "-"))
c(phi = abs(f$par[1] - phi) < 1e-15, r1 = max(abs(t(R1) %*% R1 - phi^abs(outer(0:2, 0:2, "-")))) < 1e-14,
  r2 = max(abs(t(R2) %*% R2 - G2)) < 1e-14, upper = all(R2[row(R2) > col(R2)] == 0), rest = all(f$out[26:32] == 0))
r <- try(.C("nlme_lambda", par = c(0.5, 0), c(3, 4), c(0, 4), 4, 2, tm, 1, out = double(32)))
r <- try(.C("nlme_lambda", par = c(0.5, 0), c(3, 4), c(0, 3), 4, 2, tm, 1, out = double(31)))
r <- try(.C("nlme_lambda", par = c(0.5, 0), c(3, 4), c(0, 3), 4, 2, tm, 9, out = double(32)))
f <- .C("nlme_lambda", par = as.double(c(0, 0)), c(3, 4), c(0, 3), 4, 2, tm, 5, out = double(32))
c(par = f$par, ma2 = all(f$out[1:9] == as.double(diag(3))))
# Equal times under AR(1) make two rows perfectly correlated: the matrix
# is singular and no factor is returned.
r <- try(.C("nlme_lambda", par = c(0.5, 0), 3, 0, 3, 1, c(0, 0, 1.5), 1, out = double(9)))
