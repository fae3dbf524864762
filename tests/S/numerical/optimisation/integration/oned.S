# uniroot: the zero of x^2 - 2 to the tolerance, extra arguments, the
# sign-change error, a bad function value naming the point.
r <- uniroot(function(x) x^2 - 2, c(0, 2))
abs(r$root - sqrt(2)) < 1.3e-4
r$iter < 20
abs(uniroot(function(x, a) x^2 - a, c(0, 2), a = 3, tol = 1e-12)$root - sqrt(3)) < 1e-11
abs(uniroot(function(x) exp(x) - 2, lower = 0, upper = 1, tol = 1e-12)$root - log(2)) < 1e-11
uniroot(function(x) x - 1, c(1, 3))$root
# optimize: the minimum of (x - 1/3)^2 and the maximum of x (1 - x).
m <- optimize(function(x) (x - 1/3)^2, c(0, 1))
abs(m$minimum - 1/3) < 1e-4
m$objective < 1e-8
M <- optimize(function(x) x * (1 - x), c(0, 1), maximum = T, tol = 1e-10)
names(M)
abs(M$maximum - 0.5) < 1e-6
abs(M$objective - 0.25) < 1e-12
# A search inside the function of a search of the same kind.
cuberoot <- function(a) uniroot(function(x, a) x^3 - a, c(0, 10), a = a, tol = 1e-12)$root
abs(uniroot(function(y) cuberoot(y) - 2, c(1, 20), tol = 1e-12)$root - 8) < 1e-9
inner <- function(s) optimize(function(x, s) (x - s)^2, c(-5, 5), s = s, tol = 1e-10)$minimum
abs(optimize(function(s) (inner(s) - 1.5)^2, c(0, 3), tol = 1e-8)$minimum - 1.5) < 1e-5
# zero_find through .C calls the S function back itself; one whose function
# runs zero_find again keeps the two searches apart.
z <- .C("zero_find", list(function(x) x^2 - 2), x = as.double(c(0, 2)), 1e-12)$x[1]
abs(z - sqrt(2)) < 1e-11
.C("zero_find", list(function(x) x - 1), x = as.double(c(1, 3)), as.double(0))$x[1]
.C("zero_find", list(function(x) x - 3), x = as.double(c(1, 3)), as.double(-1))$x[1]
sq <- function(a) .C("zero_find", list(function(x, a) x^2 - 5), x = as.double(c(0, 5)), 1e-13)$x[1]
abs(.C("zero_find", list(function(y) y - sq(0)), x = as.double(c(0, 5)), 1e-13)$x[1] - sqrt(5)) < 1e-12
# Bad function values and intervals are reported by the search the user
# called, never by a helper of it (typed, session/optimisation_errors).
r <- try(optimize(function(x) 1:2, c(0, 1)))
r <- try(optimize(function(x) x, c(0, Inf)))
r <- try(uniroot(function(x) x - 0.5, c(0, 1), maxiter = NA))
r <- try(optimize(function(x) x^2, c(-1, 1), tol = NA))
r <- try(optimize(function(x) x^2, c(-1, 1), maximum = "yes"))
