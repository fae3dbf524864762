# t and F at infinite and huge degrees of freedom: the normal and chi-square
# limits (qnorm(0.975) = 1.959964, pchisq(6, 3) = 0.8883898), the draws of
# the limits from the same uniforms, and huge gamma shapes.
qt(0.975, c(Inf, 1e300))
pt(1.959964, Inf)
pf(1, c(1e300, Inf), c(1e300, Inf))
pf(2, 3, c(1e300, Inf))
qf(0.5, Inf, Inf)
set.seed(7); a <- rt(4, Inf); set.seed(7); all(a == rnorm(4))
set.seed(7); a <- rf(4, 3, Inf); set.seed(7); all(a == rchisq(4, 3) / 3)
set.seed(7); a <- rf(4, Inf, 3); set.seed(7); all(a == 3 / rchisq(4, 3))
rf(2, Inf, Inf)
set.seed(7); a <- c(rt(4, 1e300), rf(4, 1e300, 3), rf(4, 3, 1e300)); all(abs(a) < Inf)
# A gamma shape beyond the integers gave 0.
set.seed(7); abs(rgamma(3, c(1e20, 1e300)) / c(1e20, 1e300, 1e20) - 1) < 1e-8
