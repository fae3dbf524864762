# approx and lowess as users call them: integer vectors, unsorted and tied
# x, missing values, the three end rules and the step function.
x <- c(3, 1, 2)
y <- c(40, 10, 20)
approx(x, y, xout = c(2.5, 0, 3, 5))$y
approx(x, y, xout = c(2.5, 0, 3, 5), rule = 2)$y
approx(x, y, xout = c(2.5, 0, 3, 5), rule = 3)$y
approx(x, y, xout = c(1.5, 2.5), method = "constant")$y
approx(x, y, xout = c(1.5, 2.5), method = "const", f = 1)$y
approx(1:3, c(10, 20, 40), n = 5)
# tied x share the mean of their y; a missing pair is dropped
approx(c(1, 2, 2, 3, NA), c(1, 2, 4, 5, 9), xout = c(2, NA, 2.5))$y
approx(list(x = 1:2, y = c(0, 1)), xout = 1.25)$y
r <- try(approx(5, 1, xout = 5))
r <- try(approx(x, y, method = "cubic"))
r <- try(approx(x, y, rule = 4))
# an exact line is fitted exactly, at the sorted x
lowess(c(5, 1, 4, 2, 3, 6, 8, 7, 10, 9), 2 * c(5, 1, 4, 2, 3, 6, 8, 7, 10, 9) + 1)$y
r <- try(lowess(c(1, 2, NA), 1:3))
lowess(7, 3)
# the kernels through .Fortran
.Fortran("rangev", as.single(c(3, -1, 7)), 3, lo = single(1), hi = single(1))[c("lo", "hi")]
.Fortran("uscale", as.single(c(2, NA, 4, 6)), 4, y = single(4), NAOK = T)$y
z <- .Fortran("transr", x = as.single(1:6), nrow = 2, ncol = 3)
matrix(z$x, z$nrow, z$ncol)
.Fortran("qantle", as.single(1:4), 4, q = single(3), as.single(c(0.75, 0.5, 0.25)), 3)$q
.Fortran("qantle", as.single(1:5), 5, q = single(2), as.single(c(0, 1)), 2)$q
r <- try(.Fortran("qantle", as.single(1:5), 5, q = single(1), as.single(1.5), 1))
