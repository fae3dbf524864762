# Arguments the compiled survival routines take in their other modes: a
# single 1 for coxdetail's risk-set indicators asks for none, and a
# negative count makes the index sorts reorder the order given.
n <- 3
z <- .C("S_coxdetail", as.integer(n), as.integer(1), tmax = as.integer(2),
	y = as.double(c(0, 0, 0, 1, 2, 3, 1, 1, 0)), as.double(c(1, 2, 4)), as.integer(c(0, 0, 1)), as.double(rep(1, n)),
	as.double(rep(1, n)),
	means = double(2), double(2), double(2), rmat = as.integer(1), double(2), double(5))
c(z$tmax, z$rmat)
# hazard increments 1/3 and 1/2 at the two event times
z$y[7:8]
x <- as.double(c(30, 10, 20, 10))
.Fortran("sortd", x, as.integer(-4), ind = as.integer(c(4, 3, 2, 1)))$ind
.Fortran("sortd", x, as.integer(-2), ind = as.integer(c(1, 2)))$ind
.Fortran("sortii", as.integer(x), as.integer(-3), ind = as.integer(c(1, 2, 3)))$ind
# an order that does not point into x is left as it is
.Fortran("sortd", x, as.integer(-2), ind = as.integer(c(7, 1)))$ind
r <- try(.Fortran("sortd", x, as.integer(-5), ind = as.integer(1:5)))
# The matrix toolkit of the fits is found by name, for compiled code that
# users load: none is missing.
toolkit <- c("S_dmatrix", "S_cholesky2", "S_chsolve2", "S_chinv2", "S_cholesky3", "S_chsolve3", "S_chinv3",
	"S_chprod3")
toolkit[!sapply(toolkit, function(s) is.loaded(symbol.C(s)))]
