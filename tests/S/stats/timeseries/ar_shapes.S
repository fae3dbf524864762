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
