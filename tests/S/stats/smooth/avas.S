# avas on y = exp(x1 + x2)(1 + noise), whose variance-stabilising
# transformation is log y: ty rises with y and follows log y; a linear
# response makes one iteration; the span the variance smoother chose comes
# back; the mistakes users make.
set.seed(3)
x1 <- runif(200)
x2 <- runif(200)
y <- exp(x1 + x2) * (1 + rnorm(200, 0, 0.1))
a <- avas(cbind(x1, x2), y)
names(a)
all(diff(a$ty[order(y)]) > 0)
cor(a$ty, log(y)) > 0.98
a$rsq > 0.9
abs(mean(a$ty)) < 1e-5
# one of the candidate spans of the variance smoother
min(abs(a$span - c(0.3, 0.4, 0.5, 0.6, 0.7, 1))) < 1e-6
a$iter == nrow(a$iters) && a$iter <= 20
all(a$iters[, 1] == 1:a$iter)
a$iters[a$iter, 2] == a$rsq
b <- avas(cbind(x1, x2), y, lin = 0)
b$iter
# the start of the linear response is the standardised y
cor(b$ty, y) > 0.99999
r <- try(avas(cbind(x1, x2), rep(2, 200), lin = 0))
r <- try(avas(cbind(x1, x2), y, wt = rep(0, 200)))
r <- try(avas(cbind(c(NA, x1[-1]), x2), y))
r <- try(avas(cbind(x1, x2), y[-1]))
