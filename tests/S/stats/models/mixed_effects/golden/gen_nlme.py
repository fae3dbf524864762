#!/usr/bin/env python3
# Writes ../nlme_pnls.S: the penalised nonlinear least squares of a
# nonlinear mixed-effects model at a fixed variance factor L against
# scipy.optimize.least_squares on the stacked residuals (y - f, Delta b_i),
# Delta = L^-T: the objective to 1e-8 relative, the effects to 1e-6.
# Run from this folder with /usr/bin/python3: python3 gen_nlme.py
import os

import numpy as np
from scipy.optimize import least_squares

rng = np.random.default_rng(6323)
M, n = 8, 6
g = np.repeat(np.arange(M), n)
x = np.round(np.tile(np.linspace(0.25, 3, n), M) + rng.uniform(-0.1, 0.1, M * n), 3)
A = 10 + rng.normal(0, 1.5, M)
k = 0.6 + rng.normal(0, 0.1, M)
y = np.round(A[g] * np.exp(-k[g] * x) + rng.normal(0, 0.2, M * n), 4)

cases = {
    "full": np.array([[0.9, 0.2], [0.0, 0.15]]),
    "small": np.array([[0.3, 0.0], [0.0, 0.05]]),
}


def residuals(theta, Delta):
    beta = theta[:2]
    B = theta[2:].reshape(M, 2)
    a = beta[0] + B[g, 0]
    c = beta[1] + B[g, 1]
    r = y - a * np.exp(-c * x)
    return np.concatenate([r, (B @ Delta.T).ravel()])


def num(v):
    return repr(float(v))


def vec(v):
    return "c(" + ", ".join(num(e) for e in v) + ")"


out = ["# Penalised nonlinear least squares at a fixed variance factor against",
       "# scipy.optimize.least_squares; written by golden/gen_nlme.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1))",
       f"d <- data.frame(y = {vec(y)}, x = {vec(x)}, g = {vec(g + 1)})",
       ".nlme.pnls.test <- function(d, L, beta, control = nlme.control(pnls.tol = 1e-7, pnls.max.iter = 200))",
       "{",
       "\tinfo <- .nlme.info(y ~ a * exp(-k * x), c(\"a\", \"k\"), c(\"a\", \"k\"), ~ g, d, na.fail)",
       f"\t.nlme.pnls(c(beta, double({2 * M})), L, info, control)",
       "}"]
for name, L in cases.items():
    Delta = np.linalg.inv(L).T
    start = np.concatenate([[9.0, 0.5], np.zeros(2 * M)])
    fit = least_squares(residuals, start, args=(Delta,), method="lm", xtol=1e-15, ftol=1e-15,
                        gtol=1e-15, max_nfev=100000)
    f = float(np.sum(fit.fun ** 2))
    out.append(f"L <- matrix({vec(L.T.ravel())}, 2, 2)")
    out.append(f"z <- .nlme.pnls.test(d, L, c(9.0, 0.5))")
    out.append(f"c({name} = T, status = z$settings[4] == 0, "
               f"objective = near(z$settings[6], {num(f)}, 1e-8),\n\t"
               f"effects = near(z$parameters, {vec(fit.x)}, 1e-6))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "nlme_pnls.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
