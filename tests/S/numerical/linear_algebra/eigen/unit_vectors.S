# The vectors of a general matrix are those of the steps in S: the columns
# of rg_ made complex in pairs, each scaled to length one, then ordered by
# decreasing modulus of the values; and a matrix is taken as symmetric only
# when it equals its transpose everywhere.
by_steps <- function(x) {
	n <- nrow(x)
	z <- .C("rg_", n, n, x, wr = double(n), wi = double(n), as.integer(1),
		vectors = double(n * n), integer(n), double(n), ierr = integer(1))
	wi <- z$wi
	v <- matrix(z$vectors, n, n)
	if(any(wi != 0)) {
		cv <- matrix(as.complex(v), n, n)
		j <- 1
		while(j <= n) {
			if(wi[j] > 0) {
				cv[, j] <- v[, j] + v[, j + 1] * 1i
				cv[, j + 1] <- Conj(cv[, j])
				j <- j + 2
			}
			else j <- j + 1
		}
		v <- cv
	}
	for(j in 1:n) {
		len <- sqrt(sum(Mod(v[, j])^2))
		if(len > 0) v[, j] <- v[, j] / len
	}
	v[, order(-Mod(z$wr + wi * 1i)), drop = F]
}
cases <- list(
	pairs = matrix(sin((1:49)^2), 7, 7),
	real = matrix(c(4,1,2,0, 1,3,0,1, 2,0,2,1, 0,1,1,1), 4, 4),
	rotation = matrix(c(0,1,0, -1,0,0, 0,0,2), 3, 3),
	defective = matrix(c(2,0,0, 1,2,0, 0,1,2), 3, 3),
	tiny = matrix(c(1e-200, 3e-201, -2e-200, 5e-201), 2, 2))
for(k in names(cases)) {
	x <- cases[[k]]
	e <- eigen(x, symmetric = F)
	cat(k, mode(e$vectors), identical(e$vectors, by_steps(x)), "\n")
}
# The same first row and column, not symmetric further in: general.
a <- matrix(c(1,2,3, 2,5,7, 3,6,9), 3, 3)
is.complex(eigen(a)$values) || !all(eigen(a)$values == eigen(a, symmetric = T)$values)
identical(eigen(a)$vectors, by_steps(a))
s <- a + t(a)
identical(eigen(s), eigen(s, symmetric = T))
eigen(matrix(5, 1, 1))
