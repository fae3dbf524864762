# Least trimmed squares and the minimum volume ellipsoid by genetic search:
# exact fits through planted outliers, reproducibility under set.seed, and
# the user mistakes.
x <- 1:12
y <- 1 + 2 * x
y[c(3, 8, 11)] <- c(40, -30, 55)
set.seed(3)
fit <- ltsreg(x, y)
round(coef(fit), 8)
fit$objective < 1e-20
all(abs(fit$residuals[-c(3, 8, 11)]) < 1e-10)
length(fit$population)
# no intercept: the line through the origin
round(coef(ltsreg(x, 3 * x + c(0, 0, 90, rep(0, 9)), intercept = F)), 8)
# a data frame of two regressors, integer columns
d <- data.frame(a = 1:10, b = c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3))
yy <- 2 - d$a + 0.5 * d$b
yy[10] <- 100
round(coef(ltsreg(d, yy)), 8)
# equal seeds give equal searches; the seed advances
set.seed(11)
a <- ltsreg(x, y)
s <- .Random.seed
set.seed(11)
b <- ltsreg(x, y)
identical(a$population, b$population)
identical(s, .Random.seed)
any(s != {ltsreg(x, y); .Random.seed})
# a stock of subsets starts the population; with no immigrants and no
# births nothing replaces it
set.seed(5)
f <- ltsreg(x, y, stock = list(c(1, 2), c(4, 4, 9)), births.n = 0, random.n = 0)
f$population[1:2]
try(ltsreg(c(1, NA, 3, 4), 1:4))
try(ltsreg(1:2, 1:2))
try(ltsreg(x, y, quan = 2))
try(ltsreg(x, 1:11))
try(ltsreg(data.frame(a = 1:5, b = c("u", "v", "w", "x", "y")), 1:5))
try(ltsreg(x, y, stock = list(c(1, 13))))
try(ltsreg(x, y, mutate.prob = c(0.1, 0.5, 0.5, 0.5)))
# the ellipsoid: a 4 x 4 grid with four far points
g <- cbind(rep(1:4, 4), rep(1:4, rep(4, 4)))
g <- rbind(g, cbind(c(40, 41, 40, 41), c(40, 40, 41, 41)))
set.seed(2)
e <- cov.mve(g, print = F)
names(e)
all(abs(e$center - 2.5) < 1.5)
all(mahalanobis(g[17:20, ], e$center, e$cov) > 100)
all(e$best <= 16)
length(e$population) == 50 && all(sapply(e$population, length) >= 3)
e$evaluations == 50 + 50 + 50 + 15 * 4
set.seed(2)
identical(cov.mve(g, print = F)$population, e$population)
try(cov.mve(rbind(g, c(NA, 1))))
try(cov.mve(g[1:2, ]))
try(cov.mve(g, quantile = 2))
