# The minimum covariance determinant as users meet it: a cluster of
# outliers flagged, the exact fits, one variable, reproducibility and the
# user's mistakes.
set.seed(4)
x <- matrix(rnorm(120), 60) %*% matrix(c(1, 0.6, 0, 0.8), 2)
x[1:10, ] <- cbind(rnorm(10, 7, 0.3), rnorm(10, -5, 0.3))
dimnames(x) <- list(NULL, c("u", "v"))
f <- cov.mcd(x, cor = T)
names(f)
round(f$raw.center, 4)
round(f$raw.cov, 4)
round(f$center, 4)
round(f$cov, 4)
round(f$cor, 4)
f$quan
which(f$mcd.wt == 0)
identical(f, cov.mcd(x, cor = T))
# a data frame with one column: the univariate path
g <- cov.mcd(data.frame(w = c(x[, 1], 30, 31)))
round(as.vector(c(g$raw.center, g$raw.cov, g$center, g$cov)), 4)
which(g$mcd.wt == 0)
# 40 of 50 points on a line: an exact fit (status 2)
t <- 1:50
y <- cbind(t, 2 * t + 1)
y[41:50, 2] <- c(3, 90, 17, 40, 5, 60, 33, 70, 2, 11)
e <- cov.mcd(y)
e$exact.fit$status
e$exact.fit$count
round(e$exact.fit$coefficients/e$exact.fit$coefficients[2], 6)
sum(e$mcd.wt)
# a constant column: the whole data on a hyperplane (status 1)
e <- cov.mcd(cbind(rnorm(20), 4), print = F)
e$exact.fit$status
e$exact.fit$count
abs(e$exact.fit$coefficients)
# The Hertzsprung-Russell diagram of the star cluster CYG OB1 (log surface
# temperature, log light intensity; 47 stars): the four giants 11, 20, 30
# and 34 are flagged.
te <- c(4.37, 4.56, 4.26, 4.56, 4.3, 4.46, 3.84, 4.57, 4.26, 4.37, 3.49, 4.43, 4.48, 4.01, 4.29, 4.42, 4.23,
	4.42, 4.23, 3.49, 4.29, 4.29, 4.42, 4.49, 4.38, 4.42, 4.29, 4.38, 4.22, 3.48, 4.38, 4.56, 4.45, 3.49,
	4.23, 4.62, 4.53, 4.45, 4.53, 4.43, 4.38, 4.45, 4.5, 4.45, 4.55, 4.45, 4.42)
light <- c(5.23, 5.74, 4.93, 5.74, 5.19, 5.46, 4.65, 5.27, 5.57, 5.12, 5.73, 5.45, 5.42, 4.05, 4.26, 4.58,
	3.94, 4.18, 4.18, 5.89, 4.38, 4.22, 4.42, 4.85, 5.02, 4.66, 4.66, 4.9, 4.39, 6.05, 4.42, 5.1, 5.22, 6.29,
	4.34, 5.62, 5.1, 5.22, 5.18, 5.57, 4.62, 5.06, 5.34, 5.34, 5.54, 4.98, 4.5)
stars <- cov.mcd(cbind(log.Te = te, log.light = light))
all(stars$mcd.wt[c(11, 20, 30, 34)] == 0)
which(stars$mcd.wt == 0)
round(stars$center, 4)
r <- try(cov.mcd(rbind(x, c(NA, 1))))
r <- try(cov.mcd(x[1:2, ]))
r <- try(cov.mcd(x, quan = 20))
r <- try(cov.mcd(x, quan = 61))
r <- try(cov.mcd(data.frame(a = 1:5, b = c("u", "v", "w", "x", "y"))))
r <- try(cov.mcd(matrix(rnorm(60 * 51), 60)))
