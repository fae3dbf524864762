# Rounding to even, negative digits, significant digits, domain errors
# (one warning per call) and the cumulative functions on missing values.
# Piped, each task prints its own warnings at its end (math.piped.out).
round(c(0.5, 1.5, 2.5, -2.5))
round(c(25, 35), -1)
round(2.567, 2)
signif(123456, 2)
signif(0.0012345, 3)
log(-1)
log(c(1, -1, 100), 10)
exp(1000)
exp(0)
cumsum(c(1, NA, 3))
cumsum(1:4)
cumprod(c(1, 2, 3, 4))
cummax(c(1, 3, 2, 5))
