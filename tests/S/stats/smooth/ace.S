# ace on known structure: y = exp(x1 + x2)(1 + small noise) has the
# transformation log y, which ty must follow; a categorical and a monotone
# predictor; a missing predictor value; the mistakes users make.
set.seed(3)
x1 <- runif(200)
x2 <- runif(200)
y <- exp(x1 + x2) * (1 + rnorm(200, 0, 0.01))
a <- ace(cbind(x1, x2), y)
names(a)
a$rsq > 0.98
cor(a$ty, log(y)) > 0.99
# ty has mean 0 and variance 1 (single precision)
abs(mean(a$ty)) < 1e-5
abs(mean(a$ty^2) - 1) < 1e-5
# a monotone response transformation is monotone
m <- ace(cbind(x1, x2), y, mon = 0)
all(diff(m$ty[order(y)]) >= 0)
# a categorical predictor gets one value per level; a monotone one rises
g <- rep(1:4, 50)
y2 <- c(0, 2, 1, 3)[g] + 2 * x1 + rnorm(200, 0, 0.05)
b <- ace(cbind(g, x1), y2, cat = 1, mon = 2)
b$rsq > 0.98
all(tapply(b$tx[, 1], g, function(v) diff(range(v))) == 0)
all(diff(b$tx[order(x1), 2]) >= 0)
b$l
# a missing predictor value is a group of its own, left out of the smooth
x1[3] <- NA
ace(cbind(x1, x2), y)$rsq > 0.98
r <- try(ace(cbind(x1, x2), rep(1, 200), lin = 0))
r <- try(ace(cbind(x1, x2), y, wt = rep(0, 200)))
r <- try(ace(cbind(x1, x2), y, cat = 3))
r <- try(ace(cbind(x1, x2), y[-1]))
r <- try(ace(cbind(x1, x2), c(NA, y[-1])))
r <- try(ace(cbind(x1, x2, 1:200 %% 2), y))
r <- try(ace(matrix(1:8, 2, 4), 1:2))
r <- try(ace(cbind(x1, x2), y, circ = 2, delrsq = 0))
