# nlminb: a quadratic whose minimum lies on an active bound, a variable held
# by lower = upper, the bounded Rosenbrock and Hock-Schittkowski problem 45
# against scipy's L-BFGS-B (tests/unit/numerical/optimisation/bounded/golden/make_bounded.py), with
# a gradient, with a Hessian and by differences; counts from S checked.
quad <- function(x) (x[1] - 3)^2 + (x[2] + 1)^2 + x[1] * x[2]
quad.g <- function(x) c(2 * (x[1] - 3) + x[2], 2 * (x[2] + 1) + x[1])
quad.h <- function(x) matrix(c(2, 1, 1, 2), 2, 2)
f <- nlminb(c(0, 0), quad, upper = c(1, 10))
names(f)
f$message
f$parameters[1] == 1
abs(f$parameters[2] + 1.5) < 1e-6
g <- nlminb(c(a = 0, b = 0), quad, quad.g, upper = c(1, 10))
g$message
g$parameters[1] == 1
abs(g$parameters[2] + 1.5) < 1e-8
names(g$parameters)
h <- nlminb(c(0, 0), quad, quad.g, quad.h, upper = c(1, 10))
h$parameters[1] == 1
abs(h$parameters[2] + 1.5) < 1e-8
# lower = upper: x2 stays at 4, x1 = 1 minimises the rest.
seen <- NULL
fixed <- nlminb(c(0, 7), function(x) { seen <<- c(seen, x[2]); quad(x) }, lower = c(-10, 4),
	upper = c(10, 4))
all(seen == 4)
abs(fixed$parameters[1] - 1) < 1e-6
rosen <- function(x) 100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2
rosen.g <- function(x) c(-400 * x[1] * (x[2] - x[1]^2) - 2 * (1 - x[1]), 200 * (x[2] - x[1]^2))
rosen.h <- function(x) c(1200 * x[1]^2 - 400 * x[2] + 2, -400 * x[1], 200)
r <- nlminb(c(-1.2, 1), rosen, rosen.g, lower = c(-2, 1.5), upper = c(0, 3))
abs(r$parameters - c(-1.2210262421071016, 1.5)) < 1e-6
abs(r$objective - 4.941229317989185) < 1e-9
r <- nlminb(c(-1.2, 1), rosen, rosen.g, rosen.h, lower = c(-2, 1.5), upper = c(0, 3))
abs(r$parameters - c(-1.2210262421071016, 1.5)) < 1e-6
r <- nlminb(c(-1.2, 1), rosen, upper = c(0.5, 2))
abs(r$parameters - c(0.5, 0.25)) < 1e-6
hs45 <- function(x) 2 - prod(x) / 120
s <- nlminb(rep(2, 5), hs45, lower = 0, upper = 1:5)
s$parameters
abs(s$objective - 1) < 1e-12
# Limits and failures.
nlminb(c(-1.2, 1), rosen, control = list(iter.max = 3))$message
e <- try(nlminb(c(-1.2, 1), function(x) NA))
e <- try(nlminb(c(0, 0), quad, lower = c(1, 2, 3)))
e <- try(nlminb(c(0, 0), quad, quad.g, function(x) 1:2))
e <- try(nlminb(c(0, 0), quad, function(x) 1))
e <- try(nlminb(c(0, 0), quad, lower = c(1, 1), upper = c(2, 0)))
e <- try(nlminb(c(0, 0), quad, function(x) "a"))
e <- try(nlminb(c(1, NA), quad))
e <- try(nlminb("a", quad))
e <- try(nlminb(c(0, 0), quad, scale = c(1, -1)))
nlminb(c(1, 1), quad, function(x) c(NA, 1))$message
