# The compiled mixed-effects routines reached directly: the group sequence,
# the parametrisations of the variance factor, the reduction when groups
# are smaller than the random effects, and lme's argument errors.
options(warn = 1)
s <- .C("make_cluster_seq", c(7, 7, 9, 9, 9, 4), 6, 3, sizes = integer(3), offsets = integer(3),
	maxsize = integer(1))
s[c("sizes", "offsets", "maxsize")]
for(k in c(2, 4)) r <- try(.C("make_cluster_seq", c(7, 7, 9, 9, 9, 4), 6, k, integer(k), integer(k),
	integer(1)))
# A length the counts do not allow is an S error, not a write past the end.
r <- try(.C("make_cluster_seq", c(7, 7, 9), 3, 2, integer(1), integer(2), integer(1)))
# q = 1: the value itself, its exponential, exp(t), t, exp(t / 2).
t1 <- 0.3
sapply(c("lme_Cholesky", "lme_logCholesky", "lme_spherical", "lme_Givens", "lme_matrixlog"),
	function(r, t1) .C(r, L = double(1), 1, t1)$L, t1 = t1) - c(t1, exp(t1), exp(t1), t1, exp(t1 / 2))
# Spherical with zero angles: diagonal exp(log lengths), apart from cos(pi / 2).
L <- matrix(.C("lme_spherical", L = double(9), 3, c(0.1, 0.2, 0.3, 0, 0, 0))$L, 3)
all(abs(L - diag(exp(c(0.1, 0.2, 0.3)))) < 1e-15)
# Givens, q = 2: rows (c d0, s d0) and (-s d1, c d1) for the angle of t.
th <- pi * exp(0.4) / (exp(0.4) + 1)
L <- matrix(.C("lme_Givens", L = double(4), 2, c(1.5, 0.5, 0.4))$L, 2)
max(abs(L - matrix(c(cos(th) * 1.5, -sin(th) * 0.5, sin(th) * 1.5, cos(th) * 0.5), 2)))
# Matrix logarithm: zeros give an orthogonal L; otherwise t(L) L = exp(S).
L <- matrix(.C("lme_matrixlog", L = double(9), 3, double(6))$L, 3)
max(abs(t(L) %*% L - diag(3))) < 1e-14
S <- matrix(c(0.5, 0.2, -0.1, 0.2, -0.3, 0.4, -0.1, 0.4, 0.1), 3)
L <- matrix(.C("lme_matrixlog", L = double(9), 3, S[row(S) <= col(S)])$L, 3)
e <- eigen(S, symmetric = T)
max(abs(t(L) %*% L - e$vectors %*% diag(exp(e$values)) %*% t(e$vectors))) < 1e-13
# Every parametrisation gives the same t(L) L from its own parameters.
A <- matrix(c(2, 0.6, 0.6, 0.5), 2)
for(pm in c("matrixlog", "cholesky", "logcholesky", "spherical")) {
	L <- .lme.factor(.lme.theta(A, "unstructured", pm), 2, "unstructured", pm)
	print(max(abs(t(L) %*% L - A)) < 1e-12)
}
# Groups of one row with two random effects: each keeps its row, nothing
# is pooled, and the fixed effects come from the stacked group rows.
x <- c(1, 2, 3, 4)
red <- .C("lme_dcomp", as.double(cbind(1, x, 1)), c(1.5, 2.5, 2, 4), c(1, 1, 1, 1), c(0, 1, 2, 3), 0,
	c(1, 2, 4, 4), r11 = double(16), r10 = double(8), c1 = double(8), r00 = double(1), c0 = double(1),
	rss0 = double(1), k = integer(4), ext = integer(1))
red[c("k", "ext", "rss0", "r00", "c0")]
# A group of three rows with one random and one fixed column: k is 1, the
# rest is pooled; with M = 1 the pooled rotation adds nothing to rss0.
red <- .C("lme_dcomp", as.double(cbind(1, c(1, 2, 4))), c(1, 2, 2.5), 3, 0, 0, c(1, 1, 3, 1),
	r11 = double(1), r10 = double(1), c1 = double(1), r00 = double(1), c0 = double(1),
	rss0 = double(1), k = integer(1), ext = integer(1))
c(k = red$k, ext = red$ext)
# With that reduction the objective is added to the value passed in.
o <- function(start) .C("lme_loglik", 0.5, c(1, 1, 3, 1, 0), red$r11, red$r10, red$c1, red$r00,
	red$c0, red$rss0, red$k, 0, double(1), double(1), double(2), double(1), value = start,
	red$ext)$value
o(10.5) - o(0.5)
d <- data.frame(y = c(1.5, 2, 3.5, 3, 5, 4.5), x = c(1, 2, 3, 1, 2, 3), g = c(1, 1, 1, 2, 2, 2))
r <- try(lme(y ~ x, cluster = ~ g, data = d, serial.structure = "ar9"))
r <- try(lme(y ~ x, cluster = ~ g, data = d, re.paramtr = "polar"))
r <- try(lme(y ~ x, data = d))
r <- try(lme(y ~ x, cluster = ~ g, data = d[integer(0), ]))
# The correlation builders: phi = 0 is the identity even at equal times;
# real-valued lags for AR(1); the band builders look only one and two
# neighbours away; lags are between whole (truncated) times.
matrix(.C("lme_ar1", double(1), 3, c(1.5, 1.5, 2), G = double(9))$G, 3)
G <- matrix(.C("lme_ar1", 0.6, 3, c(0, 0.5, 2), G = double(9))$G, 3)
c(G[1, 2] - 0.6^0.5, G[1, 3] - 0.6^2)
matrix(.C("lme_ma1", 0.5, 3, as.double(c(1, 2, 4)), G = double(9))$G, 3)
G <- matrix(.C("lme_ar2", c(0.5, 0.2), 3, c(1.9, 2.7, 3.2), G = double(9))$G, 3)
r1 <- 0.5 / 0.8
c(G[1, 2] - r1, G[1, 3] - (0.5 * r1 + 0.2), G[2, 3] - r1)
# One row per cluster: nothing to whiten, no log-determinant.
w <- .C("lme_serial", xz = c(1.5, 2.5, 1, 1), y = c(3.5, 4.5), double(2), c(1, 1, 2, 2), c(1, 1), c(0, 1), 1,
	par = c(0.3, 0.5), 1, logdet = double(1))
w[c("xz", "y", "logdet")]
# The maps to the structures' own parameters: compound symmetry with three
# rows a cluster ranges over (-1/2, 1).
print(sapply(c(-30, 0, 30), function(t) .C("lme_serial", double(3), double(3), as.double(0:2), c(1, 0, 3, 1), 3, 0,
	3, par = c(t, 0.5), 3, double(1))$par[1]), digits = 15)
r <- try(.C("lme_serial", double(3), double(3), as.double(0:2), c(1, 0, 3, 1), 3, 0, 3, c(0.1, 0), 8, double(1)))
# subset is evaluated over the data, as in the other model functions.
d <- data.frame(y = c(1.5, 2, 3.5, 3, 5, 4.5, 2, 2.5, 4), x = c(1, 2, 3, 1, 2, 3, 1, 2, 3), g = c(1, 1, 1, 2, 2, 2, 3, 3, 3))
f <- lme(y ~ x, cluster = ~ g, data = d, subset = g > 1)
c(f$dims$N, f$dims$M)
