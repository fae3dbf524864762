# The reports of the MM least-squares kernels: a zero pseudorank is an
# error; a zero diagonal in the back substitution is a warning and ends the
# solve there, leaving no infinite or undefined entries.
# Typed, the warnings of each expression print after it; as one batch task
# they print together at the end (mm_kernels.piped.out).
r <- try(.Fortran("s_rmtrmm", double(6), 3:3, 2:2, 3:3, 1:1, 1e-7, k = integer(1), double(2), double(2),
	double(2), integer(2)))
x <- matrix(c(2, 0, 1, 0), 2)
z <- .Fortran("s_solvmm", x, theta = c(4.5, 3), 2:2, 2:2, 2:2, 0:0)
z$theta
