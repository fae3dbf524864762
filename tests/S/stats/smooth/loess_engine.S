# The loess engine's entry operations in their order, and its statistics
# at the points where their formulas reduce to known values.
x <- as.double(c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10))
y <- sin(x)
w1 <- as.double(rep(1, 10))
setup <- function(lf = 0:0)
	.C("lowesd_", 106:106, iv = integer(30000), 30000:30000, 30000:30000, v = double(30000),
		1:1, 10:10, 0.9, 1:1, 200:200, lf)
s0 <- setup()
r <- try(.C("lowese_", s0$iv, 30000:30000, 30000:30000, s0$v, 1:1, 2.5, double(1)))
b <- .C("lowesb_", x, y, w1, double(10), 0:0, iv = s0$iv, 30000:30000, 30000:30000, v = s0$v)
r <- try(.C("lowesb_", x, y, w1, double(10), 0:0, b$iv, 30000:30000, 30000:30000, b$v))
r <- try(.C("lowesl_", b$iv, 30000:30000, 30000:30000, b$v, 1:1, 2.5, double(10)))
f <- .C("lowesf_", x, y, w1, iv = b$iv, 30000:30000, 30000:30000, v = b$v, 1:1, 2.5,
	double(1), 0:0, s = double(1))
r <- try(.C("lowese_", f$iv, 30000:30000, 30000:30000, f$v, 1:1, 2.5, double(1)))
# with setLf the operator rows at the data reproduce the fit, and a refit
# for the same responses gives the same surface
s1 <- setup(1:1)
b1 <- .C("lowesb_", x, y, w1, double(10), 0:0, iv = s1$iv, 30000:30000, 30000:30000, v = s1$v)
e1 <- .C("lowese_", b1$iv, 30000:30000, 30000:30000, b1$v, 10:10, x, s = double(10))$s
L <- matrix(.C("lowesl_", b1$iv, 30000:30000, 30000:30000, b1$v, 10:10, x, L = double(100))$L, 10)
max(abs(L %*% y - e1)) < 1e-12
r1 <- .C("lowesr_", y, iv = b1$iv, 30000:30000, 30000:30000, v = b1$v)
max(abs(.C("lowese_", r1$iv, 30000:30000, 30000:30000, r1$v, 10:10, x, s = double(10))$s - e1)) < 1e-12
# L = I: trace n, both deltas 0
z <- .C("lowesc_", 3:3, as.double(diag(3)), double(9), trl = double(1), d1 = double(1), d2 = double(1))
c(z$trl, z$d1, z$d2)
# trace = k: z = 1 and both approximate deltas are n - trace; trace = n: both 0
unlist(.C("lowesa_", as.double(2), 10:10, 1:1, 2:2, 0:0, d1 = double(1), d2 = double(1))[6:7])
unlist(.C("lowesa_", as.double(10), 10:10, 1:1, 2:2, 0:0, d1 = double(1), d2 = double(1))[6:7])
# the approximate trace: g1 in single precision for d = 1, dk itself for d = 2
identical(.C("ehg196_", 2:2, 1:1, as.double(1), trl = double(1))$trl, 2 * 1.0987499952316284)
.C("ehg196_", 3:3, 2:2, as.double(1), trl = double(1))$trl
