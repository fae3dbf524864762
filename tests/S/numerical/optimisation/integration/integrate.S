# integrate over finite, half-infinite and infinite ranges against closed
# forms; the returned error estimate bounds the true error.
check <- function(r, exact) c(abs(r$integral - exact) <= r$abs.error, r$code == 0)
integrate(dnorm, -Inf, Inf)
g <- integrate(function(x) exp(-x^2), -Inf, Inf, rel.tol = 1e-12)
abs(g$integral - sqrt(pi)) < 1e-10
check(g, sqrt(pi))
check(integrate(function(x) x^3 - x, 0, 2), 2)
check(integrate(function(x) log(x), 0, 1), -1)
check(integrate(function(x) 1/sqrt(x), 0, 1), 2)
check(integrate(function(x) 1/(1 + x^2), 0, Inf, rel.tol = 1e-10), pi/2)
check(integrate(function(x) exp(x), -Inf, 0), 1)
check(integrate(function(x, k) exp(-k * x), 0, Inf, k = 2), 0.5)
# Reversed limits change the sign; equal limits give 0.
integrate(function(x) x, 1, 0)$integral
integrate(function(x) x, 2, 2)$integral
# A divergent integral reports its code instead of a value that looks right.
integrate(function(x) 1/sqrt(x), 1, Inf, subdivisions = 200, rel.tol = 1e-10)
integrate(function(x) 1/x, 0, 1)$code
# An integral inside the integrand, and a zero search inside it.
inner <- function(y) sapply(y, function(v) integrate(function(x, v) x * v, 0, 1, v = v)$integral)
check(integrate(inner, 0, 2), 1)
root <- function(y) sapply(y, function(v) uniroot(function(x, v) x - v, c(-1, 10), v = v, tol = 1e-12)$root)
check(integrate(root, 0, 3), 4.5)
# Integrals inside the integrand that bisect while the outer one bisects
# too, over a finite and an infinite range: each keeps the other's search.
# The references are 8/15 and (pi/2) E1(1), by scipy.special.exp1.
inner <- function(v) sapply(v, function(v)
	integrate(function(x, v) sqrt(abs(x - v)), 0, 1, v = v, rel.tol = 1e-10)$integral)
r <- integrate(inner, 0, 1, rel.tol = 1e-8)
c(r$subdivisions > 2, abs(r$integral - 8/15) < 1e-8)
beyond <- function(v) sapply(v, function(v)
	integrate(function(x, v) 1/(1 + (x * v)^2), 0, Inf, v = v, rel.tol = 1e-10)$integral)
r <- integrate(function(v) beyond(v) * exp(-v), 1, Inf, rel.tol = 1e-8)
c(r$subdivisions > 2, abs(r$integral - 0.34460747830629634) < 1e-10)
# An integrand that fails in a round leaves later integrations right.
class(try(integrate(function(x) if(length(x) > 15) stop("refused") else sqrt(x), 0, 1),
	silent = T))
check(integrate(function(x) 1/sqrt(x), 0, 1), 2)
r <- integrate(inner, 0, 1, rel.tol = 1e-8)
abs(r$integral - 8/15) < 1e-8
# What is wrong with the arguments or the integrand is told about the call
# of integrate; integer values are taken as numbers.
try(integrate(dnorm, NA, 1))
try(integrate(dnorm, 0, "a"))
try(integrate(dnorm, 0, 1, subdivisions = NA))
try(integrate(dnorm, 0, 1, subdivisions = 0))
try(integrate(dnorm, 0, 1, rel.tol = NA))
try(integrate(dnorm, 0, 1, abs.tol = c(1e-4, 1)))
try(integrate(function(x) 1/x, -1, 1))
try(integrate(function(x) ifelse(x > 2, NA, 1), 0, 3))
try(integrate(function(x) 1, 0, 1))
try(integrate(function(x) rep(1e300, length(x)), 0, Inf))
integrate(function(x) rep(as.integer(2), length(x)), 0, 1)$integral
# Reversed infinite limits, and a limit of 2.9 subintervals taken as 2.
integrate(dnorm, Inf, -Inf)$integral
r <- integrate(function(x) sqrt(x), 0, 1, subdivisions = 2.9, rel.tol = 1e-14)
c(r$subdivisions, r$code)
# The counts come back as integers; a missing limit beside an infinite one
# is refused, and equal infinite limits give 0.
r <- integrate(dnorm, 0, Inf, subdivisions = 3)
c(storage.mode(r$subdivisions), storage.mode(r$code))
try(integrate(dnorm, -Inf, NA))
try(integrate(dnorm, NA, Inf))
integrate(dnorm, -Inf, -Inf)$integral
# Integer limits and tolerances are taken as the doubles they stand for.
r <- integrate(function(x) x^3 - x, as.integer(0), as.integer(2), rel.tol = as.integer(0), abs.tol = as.integer(1))
c(abs(r$integral - 2) < 1e-12, r$code == 0)
# Arguments and values that are no plain numbers are looked at in S: named
# limits and a subdivisions text are numbers and a one-element matrix is
# not; named and single precision values are the numbers they hold, a
# matrix or a list of values is refused.  The result keeps its names and
# class.
r <- integrate(dnorm, c(a = 0), c(b = 1), subdivisions = "5")
c(names(r), class(r), abs(r$integral - 0.3413447460685429) < 1e-12)
try(integrate(dnorm, matrix(0), 1))
named <- function(x) { y <- dnorm(x); names(y) <- seq(along = x); y }
check(integrate(named, 0, Inf), 0.5)
abs(integrate(function(x) as.single(dnorm(x)), 0, 1)$integral - 0.3413447460685429) < 1e-6
try(integrate(function(x) matrix(dnorm(x), 1), 0, 1))
try(integrate(function(x) as.list(x), 0, 1))
try(integrate(function(x) as.character(x), 0, 1))
# Logical values are the numbers 0 and 1: an indicator integrates.
abs(integrate(function(x) x > 0.25, 0, 1, rel.tol = 1e-10)$integral - 0.75) < 1e-8
