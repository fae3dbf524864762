# cbind and rbind name each extent only when something names it: the other
# component of the dimnames is NULL, and without any names there are none.
x <- cbind(a = 1:2, b = 3:4)
dimnames(x)[[1]]
dimnames(x)[[2]]
is.null(dimnames(x)[[1]])
y <- rbind(c(p = 1, q = 2), 3:4)
is.null(dimnames(y)[[1]])
dimnames(y)[[2]]
is.null(dimnames(cbind(1:2, 3:4)))
x
