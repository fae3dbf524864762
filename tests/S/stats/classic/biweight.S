# The biweight line as users call it: a line through exact data, a gross
# outlier given weight 0, a start line, and the mistakes.
x <- c(1, 2, 3, 4, 5)
f <- biweight.line(x, 1 + 2 * x)
f$coefficients
c(f$scale, f$weights)
# Ten points near y = 3 - x with one gross outlier: the outlier's weight
# is 0 and the line is the weighted least-squares line of the others.
x <- c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)
y <- 3 - x + c(0.1, -0.2, 0.15, -0.05, 0.2, -0.1, 0.05, 40, -0.15, 0.1)
f <- biweight.line(x, y)
f$weights[8]
round(f$coefficients, 2)
w <- f$weights
# The fixed point: the weighted least-squares line under the returned weights.
b <- sum(w * (x - sum(w * x)/sum(w)) * y) / sum(w * (x - sum(w * x)/sum(w))^2)
abs(b - f$coefficients[2]) < 1e-3
f$scale > 0 && f$scale < 1
# A start line is used as given.
round(biweight.line(x, y, start = c(3, -1))$coefficients, 2)
r <- try(biweight.line(1, 2))
r <- try(biweight.line(c(2, 2, 2), c(1, 2, 3)))
r <- try(biweight.line(1:3, c(1, NA, 3)))
r <- try(biweight.line(1:3, 1:3, c = 0))
