# Fits of fractionally differenced models: standard errors, correlations,
# the search range, and the messages of input fracdiff refuses.
agrees <- function(a, b, tol) all(abs(a - b) < tol)
# Fits: the standard errors are positive and the correlations a proper
# correlation matrix, with d inside its range; the difference for d is
# one-sided near the ends of the range.
set.seed(31)
x <- fracdiff.sim(400, ar = 0.4, d = 0.25)$series
f <- fracdiff(x, nar = 1)
f$d > 0 && f$d < 0.5
all(f$stderror.dpq > 0)
agrees(f$correlation.dpq, t(f$correlation.dpq), 1e-12) && agrees(diag(f$correlation.dpq), c(1, 1), 1e-12)
names(f$stderror.dpq)
white <- fracdiff(fracdiff.sim(400, d = 0)$series, h = 0.1)
white$d < 0.1 && white$stderror.dpq > 0
narrow <- fracdiff(x, nar = 1, drange = c(0.3, 0.45))
narrow$d >= 0.3 && narrow$d <= 0.45
# A pure AR(1): d is found near 0 and the AR coefficient near its value.
set.seed(32)
a <- fracdiff(fracdiff.sim(1000, ar = 0.6, d = 0)$series, nar = 1)
c(a$d < 0.1, abs(a$ar - 0.6) < 0.1)
# d found at the lower limit of its range, where the likelihood still falls
# with d and is not concave: no variance for d (not a negative one), and the
# AR coefficient's from its own block, near the large-sample (1 - ar^2)/n.
set.seed(6)
b <- fracdiff(fracdiff.sim(300, ar = 0.5, d = 0.3)$series, nar = 1)
c(b$d < 0.001, is.na(b$stderror.dpq[1]), abs(b$stderror.dpq[2]/sqrt((1 - b$ar^2)/300) - 1) < 0.01,
	all(diag(b$covariance.dpq) > 0, na.rm = T))
b$msg[2]
r <- try(fracdiff(c(1, 2, NA, 4)))
r <- try(fracdiff(1:20 + 0.5, nar = -1))
r <- try(fracdiff(c(1, 2) + 0.5, nar = 1))
r <- try(fracdiff(x, drange = c(0.4, 0.2)))
r <- try(fracdiff.sim(10, d = 0.2, innov = 1:5 + 0.5))
