# nlmin on Rosenbrock's function from (-1.2, 1), with the iteration
# summary; the minimiser against scipy's BFGS (make_second.py).
rosen <- function(x) 100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2
r <- nlmin(rosen, c(-1.2, 1))
r$converged
r$conv.type
max(abs(r$x - c(0.9999955224013599, 0.9999910373765992))) < 1e-4
# Silent, with extra arguments; the short listing every other iteration.
r <- nlmin(function(x, a) sum((x - a)^2) + 1, c(0, 0, 0), print.level = 0, a = c(1, -2, 3))
max(abs(r$x - c(1, -2, 3))) < 1e-6
r <- nlmin(function(x) (x[1] - 2)^4 + (x[1] - 2 * x[2])^2, c(0, 3), print.level = -4)
max(abs(r$x - c(2, 1))) < 0.05
# The iteration limit.
r <- nlmin(rosen, c(-1.2, 1), print.level = 0, max.iter = 3)
r$converged
r$conv.type
# A scale of zero fails the parameter check, which is printed.
nlmin(rosen, c(1, 1), d = c(0, 1))$conv.type
# nlmin inside the function of another nlmin.
inner <- function(a) nlmin(function(x, a) (x - a)^2, 0, print.level = 0, a = a)$x
r <- nlmin(function(a) (inner(a) - 1.5)^2 + (a - 1.5)^2, 0, print.level = 0)
abs(r$x - 1.5) < 1e-4
# The S entry with the callback: a list of the value and a failure flag;
# counts of the trial points and of the difference evaluations.
n <- 2
z <- .C("sumsno_c", list(function(x) list(sum((x - c(1, 2))^2), F)), as.integer(n),
	d = as.double(c(1, 1)), x = as.double(c(0, 0)), iv = c(as.integer(0), integer(38)),
	v = double(67 + (n * (n + 19)) %/% 2))
round(z$x, 6)
z$iv[1]
c(z$iv[6] > 0, z$iv[30] >= 2 * z$iv[31])
z <- .C("sumsno_c", list(function(x) list(0, T)), as.integer(1), d = as.double(1), x = as.double(5),
	iv = c(as.integer(0), integer(38)), v = double(77))
z$iv[1]
