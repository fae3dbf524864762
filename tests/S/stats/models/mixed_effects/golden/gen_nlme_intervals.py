#!/usr/bin/env python3
# Writes ../nlme_intervals.S: intervals of nlme's variance parameters and
# fixed effects.  The reference alternates, as the fit does, penalised
# nonlinear least squares at the current random-effects covariance
# (scipy.optimize.least_squares on the stacked residuals (y - f, Delta b_i))
# with the dense maximum likelihood of the model linearised there (scipy
# over nu = (log sd of each random effect, Fisher z of their correlation,
# log sigma)), until the likelihood settles; the covariance of nu is the
# inverse central-difference Hessian of that likelihood, and nu -+ z se is
# mapped back by exp and tanh.  Bounds to 1e-4 relative.
# Run from this folder with /usr/bin/python3: python3 gen_nlme_intervals.py
import os

import numpy as np
import scipy.optimize as so
from scipy.optimize import least_squares
from scipy.stats import norm, t as tdist

from dense_hessian import hessian, vec

rng = np.random.default_rng(8807)
M, n = 9, 6
g = np.repeat(np.arange(M), n)
x = np.round(np.tile(np.linspace(0.25, 3, n), M) + rng.uniform(-0.1, 0.1, M * n), 3)
A = 10 + rng.normal(0, 1.5, M)
k = 0.6 + rng.normal(0, 0.08, M)
y = np.round(A[g] * np.exp(-k[g] * x) + rng.normal(0, 0.25, M * n), 4)


def model(beta, B):
    a = beta[0] + B[g, 0]
    c = beta[1] + B[g, 1]
    e = np.exp(-c * x)
    return a * e, np.column_stack([e, -a * x * e])


def cov(nu):
    sd = np.exp(nu[:2])
    r = np.tanh(nu[2])
    return np.array([[sd[0] ** 2, r * sd[0] * sd[1]], [r * sd[0] * sd[1], sd[1] ** 2]]), np.exp(2 * nu[3])


def negll(nu, w, D):
    Dm, s2 = cov(nu)
    parts = []
    for i in range(M):
        Di = D[g == i]
        V = Di @ Dm @ Di.T + s2 * np.eye(n)
        parts.append((np.linalg.inv(V), np.linalg.slogdet(V)[1], Di, w[g == i]))
    xvx = sum(Di.T @ Vi @ Di for Vi, _, Di, _ in parts)
    beta = np.linalg.solve(xvx, sum(Di.T @ Vi @ wi for Vi, _, Di, wi in parts))
    return 0.5 * sum(n * np.log(2 * np.pi) + ld + (wi - Di @ beta) @ Vi @ (wi - Di @ beta)
                     for Vi, ld, Di, wi in parts), xvx, beta


def pnls(theta, Dm, s2):
    Delta = np.linalg.cholesky(np.linalg.inv(Dm / s2)).T

    def res(th):
        B = th[2:].reshape(M, 2)
        return np.concatenate([y - model(th[:2], B)[0], (B @ Delta.T).ravel()])
    return least_squares(res, theta, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000).x


theta = np.concatenate([[9.0, 0.5], np.zeros(2 * M)])
nu = np.array([0.0, -2.0, 0.0, -1.0])
last = None
for it in range(200):
    theta = pnls(theta, *cov(nu))
    B = theta[2:].reshape(M, 2)
    f, D = model(theta[:2], B)
    w = y - f + np.einsum("ij,ij->i", D, B[g]) + D @ theta[:2]
    fun = lambda v: negll(v, w, D)[0]
    r = so.minimize(fun, nu, method="BFGS", options={"gtol": 1e-10})
    nu = r.x
    if last is not None and abs(r.fun - last) < 1e-11:
        break
    last = r.fun
se = np.sqrt(np.diag(np.linalg.inv(hessian(fun, nu))))
z = norm.ppf(0.975)
lo, hi = nu - z * se, nu + z * se
re = np.array([(np.exp(lo[i]), np.exp(nu[i]), np.exp(hi[i])) for i in range(2)] +
              [(np.tanh(lo[2]), np.tanh(nu[2]), np.tanh(hi[2]))])
sigma = np.array([np.exp(lo[3]), np.exp(nu[3]), np.exp(hi[3])])
_, xvx, beta = negll(nu, w, D)
h = tdist.ppf(0.975, M * n - 2) * np.sqrt(np.diag(np.linalg.inv(xvx)))
fixed = np.column_stack([beta - h, beta, beta + h])

out = ["# Intervals of nlme's fixed effects and variance parameters against an",
       "# alternation of scipy fits; written by golden/gen_nlme_intervals.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "d <- data.frame(y = %s, x = %s, g = %s)" % (vec(y), vec(x), vec(g + 1)),
       "fit <- nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5),",
       "\tcontrol = nlme.control(tolerance = 1e-12))",
       "iv <- intervals(fit, which = \"all\")",
       "c(nonlinear = T, fixed = near(iv$fixed, %s, 1e-4), re = near(iv$reStruct, %s, 1e-4)," % (vec(fixed), vec(re)),
       "\tsigma = near(iv$sigma, %s, 1e-4))" % vec(sigma),
       # A model linear in its parameters gives the intervals of lme.
       "d$x2 <- sqrt(d$x)",
       "fit <- nlme(y ~ a + k * x2, fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0))",
       "ref <- lme(y ~ x2, random = ~ x2, cluster = ~ g, data = d, est.method = \"ML\")",
       "iv <- intervals(fit, which = \"var-cov\")",
       "c(linear = T, re = near(iv$reStruct, intervals(ref, which = \"var-cov\")$reStruct, 1e-5),",
       "\tsigma = near(iv$sigma, intervals(ref, which = \"var-cov\")$sigma, 1e-5))",
       "print(intervals(fit, level = 0.9, which = \"var-cov\"), digits = 3)"]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "nlme_intervals.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
