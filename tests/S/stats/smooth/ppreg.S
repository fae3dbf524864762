# ppreg on known structure: y = (a.x)^2 + noise has the direction a (up to
# sign); two ridge terms make esq fall with the number of terms and predict
# well at xpred; predict uses the model vector; argument matching and the
# mistakes users make.
set.seed(5)
n <- 200
x <- matrix(runif(3 * n, -1, 1), n, 3)
a <- c(0.6, 0.8, 0)
y <- (x %*% a)^2 + rnorm(n, 0, 0.05)
f <- ppreg(x, y, 2, 1)
names(f)
abs(sum(f$alpha[1, ] * a)) > 0.99
all(f$alpha[2, ] == 0)
dim(f$z)
all(diff(f$z[, 1]) >= 0)
# without xpred, ypred holds the residuals
max(abs(f$ypred)) < 0.3
n <- 300
x <- matrix(runif(3 * n, -1, 1), n, 3)
a2 <- c(0, 0.6, -0.8)
y <- (x %*% a)^2 + sin(3 * x %*% a2) + rnorm(n, 0, 0.05)
xp <- matrix(c(0.1, 0.2, 0.3, -0.5, 0, 0.5), 2, 3, byrow = T)
truth <- c((xp %*% a)^2 + sin(3 * xp %*% a2))
g <- ppreg(x, y, 3, 2, xpred = xp)
g$esq[2] < g$esq[1] || g$esq[1] == 0
g$esq[3] <= g$esq[2]
max(abs(g$ypred - truth)) < 0.05
all(predict(g, xp) == g$ypred)
dim(g$allalpha)
# sp and bass by name; maxterm by a prefix; m is ambiguous
h <- ppreg(x, y, max = 2, min = 2, optlevel = 3, sp = 0.3, bass = 2)
h$fl2 > 0
r <- try(ppreg(x, y, m = 2, 1))
# sp, bass, xpred and optlevel only by their full names; nothing extra
r <- try(ppreg(x, y, 2, 1, s = 0.3))
r <- try(ppreg(x, y, 2, 1, xp = xp))
r <- try(ppreg(x, y, 2, 1, rep(1, n), 1, 5))
r <- try(ppreg(x, y, 2, integer(0)))
# every call starts from the default settings: a fit after one at another
# level and span is the fit made before it
g1 <- ppreg(x, y, 2, 1, xpred = xp)
h <- ppreg(x, y, 2, 1, optlevel = 0, sp = 0.5, bass = 3)
identical(ppreg(x, y, 2, 1, xpred = xp), g1)
# weights by position, a vector x is one predictor
v <- ppreg(x[, 1], c(x[, 1]^2), 1, 1, rep(1, n), 1)
dim(v$alpha)
max(abs(v$ypred)) < 0.05
r <- try(ppreg(x, y, 2, 1, optlevel = -1))
r <- try(ppreg(x, y, 2, 1, optlevel = 4))
r <- try(ppreg(x, y, 1, 2))
r <- try(ppreg(x, y[-1], 2, 1))
r <- try(ppreg(x, y, 2))
r <- try(ppreg(x, rep(1, n), 2, 1))
r <- try(ppreg(x, y, 2, 1, sp = -1))
r <- try(ppreg(x, y, 2, 1, bass = 11))
r <- try(ppreg(x, y, 0, 0))
r <- try(ppreg(x, y, 2, 1, wt = rep(0, n)))
r <- try(ppreg(x, y, 2, 1, wt = rep(1, 3)))
r <- try(ppreg(x, y, 2, 1, rwt = c(1, 1)))
r <- try(ppreg(x, y, 2, 1, xpred = matrix(0, 2, 2)))
r <- try(ppreg(x, c(NA, y[-1]), 2, 1))
r <- try(predict(g, matrix(0, 2, 2)))
g$smod[1] <- 50
r <- try(predict(g, xp))
# More terms than observations wrote past the fit's work columns (a damaged
# model, then a crash): refused before the fit; as many terms as
# observations still fit.
x20 <- seq(0, 1, length = 20)
r <- try(ppreg(cbind(x20, x20^2), sin(3 * x20), maxterm = 22, minterm = 1))
length(ppreg(cbind(x20, x20^2), sin(3 * x20), maxterm = 20, minterm = 1)$ypred)
r <- try(ppclass(cbind(x20, x20^2), rep(1:2, 10), maxterm = 21, minterm = 1))
