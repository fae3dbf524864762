# One series fits the same to the bit whether it comes as a vector, a
# one-column matrix, an integer vector or a time series; missing and
# infinite values are refused by the function the user called, each by
# its name.
x <- c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3)
fits <- list(ar(x, order.max = 3), ar(matrix(x), order.max = 3), ar(as.integer(x), order.max = 3),
	ar(rts(x, frequency = 4), order.max = 3), ar.burg(x, order.max = 3), ar.burg(matrix(x), order.max = 3))
same <- function(a, b) all(c(a$order == b$order, a$ar == b$ar, a$var.pred == b$var.pred, a$x.mean == b$x.mean,
	a$partialacf == b$partialacf, is.na(a$resid) == is.na(b$resid), a$resid[-(1:a$order)] == b$resid[-(1:b$order)]))
c(same(fits[[1]], fits[[2]]), same(fits[[1]], fits[[3]]), same(fits[[1]], fits[[4]]), same(fits[[5]], fits[[6]]))
fits[[1]]$x.mean
fits[[4]]$frequency
all(acf(x, 4, plot = F)$acf == acf(matrix(x), 4, plot = F)$acf)
{
	try(ar(rts(c(x, NA), frequency = 4)))
	try(acf(c(NA, x), plot = F))
	try(ar(c(x, 1/0, -1/0)))
	try(acf(cbind(x, c(-1/0, x[-1])), plot = F))
	try(spec.ar(c(x, NA, 1/0), plot = F))
	invisible()
}
# Values whose squares pass the largest double are refused by the call
# the user made, for every method; values just below fit as the series
# scaled down does: the same coefficients, and the spectrum raised by
# 20 log10 of the scale in decibels.
{
	big <- c(1e308, -1e308, 1e308, 1, 2, 3)
	try(ar(big))
	try(ar(big, method = "burg"))
	try(acf(big, plot = F))
	try(acf(cbind(x, c(1e200, x[-1])), type = "partial", plot = F))
	try(spec.ar(c(1e160, -1e160, 1e160, x), plot = F))
	invisible()
}
large <- x * 1e150
a <- ar(large, order.max = 3)
b <- ar(x, order.max = 3)
c(a$order == b$order, all(abs(a$ar - b$ar) < 1e-12), abs(a$var.pred/b$var.pred/1e300 - 1) < 1e-12)
s1 <- spec.ar(large, order = 2, plot = F)
s2 <- spec.ar(x, order = 2, plot = F)
all(abs(s1$spec - (s2$spec + 3000)) < 1e-9)
m1 <- spec.ar(cbind(large, rev(large)), order = 1, plot = F)
m2 <- spec.ar(cbind(x, rev(x)), order = 1, plot = F)
c(all(abs(m1$spec - (m2$spec + 3000)) < 1e-9), all(abs(m1$coh - m2$coh) < 1e-12))
