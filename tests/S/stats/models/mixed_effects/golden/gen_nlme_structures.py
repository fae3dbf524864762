#!/usr/bin/env python3
# Writes ../nlme_structures.S: nlme with a random asymptote, AR(1) errors
# within each cluster and a varIdent variance function (or varPower),
# against a reference that alternates, as the fit does, penalised nonlinear
# least squares at the current variance parameters (scipy least_squares on
# the stacked residuals (R_i^-T W_i (y_i - f_i), b_i / psi), W_i the
# weights, R_i'R_i the correlation matrix) with the dense maximum
# likelihood of the model linearised there, V_i = psi^2 z_i z_i' +
# sigma^2 D_i G_i D_i, until the likelihood settles.  Estimates to 1e-4
# relative (the random effects to 1e-4 of the larger of them and 1), the
# log-likelihood to 1e-6.
# Run from this folder with /usr/bin/python3: python3 gen_nlme_structures.py
import os

import numpy as np
import scipy.optimize as so
from scipy.optimize import least_squares

from dense_hessian import vec

rng = np.random.default_rng(8819)
M, n = 10, 7
g = np.repeat(np.arange(M), n)
x = np.round(np.tile(np.linspace(0.25, 3, n), M) + rng.uniform(-0.1, 0.1, M * n), 3)
s = np.tile(np.array(["a", "b"])[np.arange(n) % 2], M)
A = 10 + rng.normal(0, 1.2, M)
e = np.zeros(M * n)
for k in range(M):
    prev = rng.normal(0, 1)
    for i in np.where(g == k)[0]:
        prev = 0.5 * prev + rng.normal(0, 0.85)
        e[i] = prev
y = np.round(A[g] * np.exp(-0.6 * x) + 0.25 * np.where(s == "b", 1.8, 1.0) * e, 4)
lag = np.abs(np.subtract.outer(np.arange(n), np.arange(n)))


def model(beta, b):
    a = beta[0] + b[g]
    ex = np.exp(-beta[1] * x)
    return a * ex, np.column_stack([ex, -a * x * ex])


def unpack(nu, wkind):
    # nu: log psi, atanh phi, the variance parameter, log sigma.
    mult = np.where(s == "b", np.exp(nu[2]), 1.0) if wkind == "ident" else np.abs(x) ** nu[2]
    return np.exp(2 * nu[0]), np.tanh(nu[1]), mult, np.exp(2 * nu[3])


def negll(nu, w, D, wkind):
    psi2, phi, mult, s2 = unpack(nu, wkind)
    G = phi ** lag
    parts = []
    for i in range(M):
        j = g == i
        V = psi2 * np.outer(D[j, 0], D[j, 0]) + s2 * np.outer(mult[j], mult[j]) * G
        parts.append((np.linalg.inv(V), np.linalg.slogdet(V)[1], D[j], w[j]))
    xvx = sum(Di.T @ Vi @ Di for Vi, _, Di, _ in parts)
    beta = np.linalg.solve(xvx, sum(Di.T @ Vi @ wi for Vi, _, Di, wi in parts))
    return 0.5 * sum(n * np.log(2 * np.pi) + ld + (wi - Di @ beta) @ Vi @ (wi - Di @ beta)
                     for Vi, ld, Di, wi in parts)


def pnls(theta, nu, wkind):
    psi2, phi, mult, s2 = unpack(nu, wkind)
    Rt = np.linalg.cholesky(phi ** lag)

    def res(th):
        r = (y - model(th[:2], th[2:])[0]) / mult
        white = np.concatenate([np.linalg.solve(Rt, r[g == i]) for i in range(M)])
        return np.concatenate([white, th[2:] * np.sqrt(s2 / psi2)])
    return least_squares(res, theta, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000).x


def fit(wkind, nu):
    theta = np.concatenate([[9.0, 0.5], np.zeros(M)])
    last = None
    for it in range(300):
        theta = pnls(theta, nu, wkind)
        f, D = model(theta[:2], theta[2:])
        w = y - f + D[:, 0] * theta[2:][g] + D @ theta[:2]
        r = so.minimize(lambda v: negll(v, w, D, wkind), nu, method="BFGS", options={"gtol": 1e-11})
        nu = r.x
        if last is not None and abs(r.fun - last) < 1e-12:
            break
        last = r.fun
    return theta, nu, -r.fun


out = ["# nlme with a correlation structure and a variance function against an",
       "# alternation of scipy fits; written by golden/gen_nlme_structures.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "near1 <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1))",
       "d <- data.frame(y = %s, x = %s, g = %s, s = %s)"
       % (vec(y), vec(x), vec(g + 1), "c(" + ", ".join('"%s"' % z for z in s) + ")")]
for label, wkind, wt, start in [("ident", "ident", "varIdent(form = ~ 1 | s)", [0.0, 0.5, 0.0, -1.0]),
                                ("power", "power", "varPower(form = ~ x)", [0.0, 0.5, 0.0, -1.0])]:
    theta, nu, ll = fit(wkind, np.array(start))
    psi2, phi, _, s2 = unpack(nu, wkind)
    vp = np.exp(nu[2]) if wkind == "ident" else nu[2]
    out.append("fit <- nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, random = a ~ 1, cluster = ~ g, data = d,")
    out.append("\tstart = c(a = 9, k = 0.5), correlation = corAR1(), weights = %s," % wt)
    out.append("\tcontrol = nlme.control(tolerance = 1e-12))")
    out.append("c(%s = T, fixef = near(fixef(fit), %s, 1e-4), ranef = near1(ranef(fit), %s, 1e-4)," % (label, vec(theta[:2]), vec(theta[2:])))
    out.append("\tpsi = near(sqrt(fit$re.cov), %r, 1e-4), sigma = near(fit$sigma, %r, 1e-4)," % (float(np.sqrt(psi2)), float(np.sqrt(s2))))
    out.append("\tphi = near(fit$serial, %r, 1e-4), varpar = near(fit$varpar, %r, 1e-4)," % (float(phi), float(vp)))
    out.append("\tloglik = near(fit$loglik, %r, 1e-6))" % ll)
out.append("print(intervals(fit, which = \"var-cov\"), digits = 3)")
out.append("r <- try(nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5),")
out.append("\tcorrelation = corAR1(form = ~ x | s)))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "nlme_structures.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
