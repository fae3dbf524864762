# M-estimates of location with both psi functions, weights, a limit too
# small to converge, and the user's mistakes.  Integer data go in as they are.
y <- c(1, 2, 3, 4, 100)
round(location.m(y), 5)
round(location.m(y, psi.fun = "huber"), 5)
z <- location.m(c(2.1, 3.4, 1.9, 2.8, 9.5, 2.2, 3.1, -4), weights = c(1, 2, 1, 1, 1, 3, 1, 1), psi.fun = "hub")
round(z, 5)
attr(z, "convergence")
round(location.m(c(2.1, 3.4, 1.9, 2.8, 9.5, 2.2, 3.1, -4), location = 2, scale = 1, parameters = 4.685), 5)
location.m(c(1, NA, 3))
location.m(c(1, NA, 3, 4), na.rm = T)
r <- try(location.m(y, psi.fun = "cauchy"))
r <- try(location.m(y, parameters = -1))
r <- try(location.m(c(1, 1, 1, 5)))
r <- try(location.m(y, weights = 1:3))
# the search stops short of the root and says so (last, so that the
# warning comes at the same place in a batch task and typed lines)
location.m(y, maxit = 2)
