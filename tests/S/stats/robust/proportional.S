# Proportional covariance matrices.  Groups whose matrices are exact
# multiples of one matrix give it back with the square roots of the
# multiples; otherwise the fit satisfies the likelihood equations
# cov = sum(n_g S_g / scales_g^2) / N and scales_g^2 = tr(cov^-1 S_g) / p.
A <- matrix(c(4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2), 3)
r <- proportional.cov(list(A, 4 * A, 0.25 * A), c(10, 20, 30))
max(abs(r$cov - A)) < 1e-8
round(r$scales, 10)
S1 <- A
S2 <- matrix(c(2, -0.5, 0.3, -0.5, 5, 1, 0.3, 1, 1.5), 3)
S3 <- matrix(c(6, 1, 1, 1, 4, 0, 1, 0, 3), 3)
n <- c(30, 50, 20)
r <- proportional.cov(list(S1, S2, S3), n)
fit <- (n[1] * S1 + n[2] * S2/r$scales[2]^2 + n[3] * S3/r$scales[3]^2)/sum(n)
max(abs(fit - r$cov)) < 1e-8
ci <- solve(r$cov)
max(abs(r$scales[2:3]^2 - c(sum(diag(ci %*% S2)), sum(diag(ci %*% S3)))/3)) < 1e-8
r$scales[1]
# one group: its own matrix at once
r <- proportional.cov(list(S2), 7)
max(abs(r$cov - S2)) < 1e-12
r$iterations
r <- try(proportional.cov(list(S1, matrix(c(1, 2, 3, 2, 4, 6, 3, 6, 9), 3)), c(5, 5)))
r <- try(proportional.cov(list(S1, S2[1:2, 1:2])))
r <- try(proportional.cov(list(S1, S2), c(5, 0)))
