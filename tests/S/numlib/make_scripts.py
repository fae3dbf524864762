"""Writes the S scripts of this folder: each begins with its reference
values from numpy/scipy (least squares, solves, singular values,
non-negative fits, orthonormal polynomials) and then the checks, which
print exact results or whether the engine agrees with the references.
Run: /usr/bin/python3 make_scripts.py"""
import numpy as np
import scipy.optimize as so

rng = np.random.default_rng(37)


def s_vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in np.ravel(v)) + ")"


def s_mat(a):
    a = np.atleast_2d(a)
    return f"matrix({s_vec(a.T)}, {a.shape[0]}, {a.shape[1]})"


def write(name, refs, body):
    with open(name + ".S", "w") as f:
        f.write("# Reference values: numpy/scipy, written by make_scripts.py.\n")
        for k, v in refs:
            f.write(f"{k} <- {v}\n")
        f.write(body.lstrip("\n"))


# qr and least squares.
x = np.column_stack([np.arange(1.0, 7.0), [2.0, 1, 4, 3, 6, 5], np.zeros(6), [1.0, 0, 0, 1, 1, 0]])
x[:, 2] = x[:, 0] - 2 * x[:, 1]
y = np.array([1.0, 3, 2, 5, 4, 6])
keep = x[:, [0, 1, 3]]
coef = np.linalg.lstsq(keep, y, rcond=None)[0]
a = np.array([[4.0, 2, 1], [3, 5, 1], [2, 1, 6]])
b = np.array([1.0, 2, 3])
xl = np.column_stack([np.ones(6), x[:, [0, 1]]])
cl = np.linalg.lstsq(xl, y, rcond=None)[0]
write("qr", [("x", s_mat(x)), ("y", s_vec(y)), ("coef.kept", s_vec(coef)),
             ("fitted", s_vec(keep @ coef)), ("a", s_mat(a)), ("b", s_vec(b)),
             ("solution", s_vec(np.linalg.solve(a, b))), ("inverse", s_mat(np.linalg.inv(a))),
             ("ls.coef", s_vec(cl)), ("ls.resid", s_vec(y - xl @ cl))], r"""
near <- function(u, v, tol = 1e-12) max(abs(u - v)) <= tol * max(1, abs(v))
mm <- function(a, b) .Fortran("dmatmult", a, dim(a), b, dim(b), z = matrix(0, nrow(a), ncol(b)))$z
# The collinear middle column moves last: rank 3, pivot 1 2 4 3.
q <- qr(x)
q$rank
q$pivot
cf <- qr.coef(q, y)
is.na(cf)
near(cf[c(1, 2, 4)], coef.kept)
near(qr.fitted(q, y), fitted)
near(qr.fitted(q, y) + qr.resid(q, y), y)
near(qr.qy(q, qr.qty(q, y)), y)
# Q R rebuilds the kept columns in the pivot order; Q'Q = I.
Q <- qr.Q(q)
R <- qr.R(q)
dim(Q)
dim(R)
near(mm(Q, R)[, 1:3], x[, q$pivot[1:3]])
near(mm(t(Q), Q), diag(4))
# A square system.
near(qr.solve(a, b), solution)
near(solve(a, b), solution)
near(solve(a), inverse)
near(solve(qr(a), b), solution)
r <- try(solve(matrix(c(1, 2, 2, 4), 2)))
fit <- lsfit(x[, 1:2], y)
names(fit$coef)
near(fit$coef, ls.coef)
near(fit$residuals, ls.resid)
""")

# Summaries: exact sums by hand, so no references are needed.
write("summaries", [], r"""
m <- matrix(c(1, NA, 3, 4, 5, 6), 2)
rowSums(m)
rowSums(m, na.rm = T)
colSums(m)
colMeans(m, na.rm = T)
rowMeans(m, na.rm = T)
k <- as.integer(c(1:5, NA))
dim(k) <- c(3, 2)
rowSums(k)
rowSums(k, na.rm = T)
colSums(k, na.rm = T)
storage.mode(colSums(k, na.rm = T))
colVars(matrix(c(1, 2, 4, 5, 10, 10, 10, 10), 4))
rowVars(matrix(c(1, 2, 4, 3, 5, 9), 2))
colStdevs(matrix(c(2, 4, 4, 4, 5, 5, 7, 9), 8))
a <- array(1:24, c(2, 3, 4))
rowSums(a)
colSums(a, dims = 2)
labelled <- matrix(1:4, 2, dimnames = list(c("a", "b"), c("x", "y")))
rowSums(labelled)
colMeans(labelled)
rowsum(c(1, 2, 3, 4), c(2, 1, 2, 3))
rowsum(matrix(c(1, 2, 3, 4, 10, NA, 30, 40), 4), c("b", "a", "b", "c"))
.C("S_transpose", integer(6), as.integer(2), as.integer(3))[[1]]
""")

# QR updating through the exported routines against refits by lsfit.
n = 10
base = np.column_stack([np.ones(n), rng.standard_normal(n)])
cand = rng.standard_normal((n, 2))
yy = rng.standard_normal(n)


def rss(mat):
    c = np.linalg.lstsq(mat, yy, rcond=None)[0]
    return float(np.sum((yy - mat @ c) ** 2))


write("update", [("x", s_vec(base[:, 1])), ("cand", s_mat(cand)), ("y", s_vec(yy)),
                 ("rss.added", s_vec([rss(np.column_stack([base, cand[:, j]])) for j in range(2)]))],
      r"""
near <- function(u, v, tol = 1e-12) max(abs(u - v)) <= tol * max(1, abs(v))
fit <- lsfit(x, y)
q <- fit$qr
n <- length(y)
z <- .Fortran("addall", cand + 0, as.integer(n), as.integer(2), as.integer(c(1, 2)),
	as.integer(c(1, 1)), as.integer(2), q$qt, weff = matrix(0, n, 2), integer(2),
	rank = integer(2), rss = double(2), double(1), q$qr, q$qraux, double(1),
	as.integer(q$rank), double(4 * n), as.double(1e-07))
z$rank
near(z$rss, rss.added)
# The same as refitting with each candidate added.
refit <- c(sum(lsfit(cbind(x, cand[, 1]), y)$residuals^2),
	sum(lsfit(cbind(x, cand[, 2]), y)$residuals^2))
near(z$rss, refit)
# Deleting column 2 of R of (1, x, cand): the triangle of the fresh QR of
# the remaining columns, up to the signs of its rows.
full <- qr(cbind(1, x, cand))
R <- qr.R(full)[, -2]
d <- .Fortran("delcol", r = R, as.integer(4), as.integer(2), z = diag(4), as.integer(4),
	as.integer(4))
fresh <- qr.R(qr(cbind(1, cand)))
near(abs(d$r[1:3, ]), abs(fresh))
as.vector(abs(d$r[4, ])) < 1e-14
""")

# Singular values and non-negative least squares.
a53 = rng.standard_normal((5, 3))
r1 = np.outer([1.0, -2, 0.5, 3, 1], [2.0, 1, -1])
A = rng.standard_normal((12, 4))
bb = A @ np.array([2.0, -1.0, 0.5, -3.0]) + 0.05 * rng.standard_normal(12)
xn, rn = so.nnls(A, bb)
write("svd_nnls", [("a", s_mat(a53)), ("a.s", s_vec(np.linalg.svd(a53, compute_uv=False))),
                   ("r1", s_mat(r1)), ("r1.s", s_vec(np.linalg.svd(r1, compute_uv=False))),
                   ("A", s_mat(A)), ("b", s_vec(bb)), ("nnls.x", s_vec(xn)),
                   ("nnls.rnorm", repr(float(rn)))], r"""
near <- function(u, v, tol = 1e-12) max(abs(u - v)) <= tol * max(1, abs(v))
svd.values <- function(x) {
	n <- nrow(x)
	p <- ncol(x)
	z <- .Fortran("dsvdc1", x, dim(x), as.integer(21), double(n), double(p),
		s = double(min(n + 1, p)), u = matrix(0, n, min(n, p)), v = matrix(0, p, p),
		info = integer(1))
	list(s = z$s[1:min(n, p)], u = z$u, v = z$v, info = z$info)
}
s <- svd.values(a)
s$info
near(s$s, a.s)
s1 <- svd.values(r1)
near(s1$s, r1.s)
abs(s1$s[2:3]) < 1e-14
fit <- nnls.fit(A, b)
fit$info
near(fit$coefficients, nnls.x, 1e-10)
near(sqrt(sum(fit$residuals^2)), nnls.rnorm, 1e-10)
fit$positive
which.zero <- nnls.x == 0
all(fit$dual[which.zero] <= 1e-10)
""")

# Orthonormal polynomials: the basis spans what numpy's QR of the
# Vandermonde matrix spans, column by column (equal up to sign).
pts = np.array([0.5, 1.0, 2.0, 3.5, 4.0, 7.0])
V = np.vander(pts, 4, increasing=True)
Qv, _ = np.linalg.qr(V)
write("poly", [("x", s_vec(pts)), ("basis", s_mat(np.abs(Qv[:, 1:])))], r"""
near <- function(u, v, tol = 1e-12) max(abs(u - v)) <= tol * max(1, abs(v))
p <- poly(x, 3)
dim(p)
near(abs(p), basis)
near(colSums(p), c(0, 0, 0))
p1 <- poly(1:3, 2)
round(p1 * sqrt(6), 10)
near(predict.poly(p, x), p)
""")
