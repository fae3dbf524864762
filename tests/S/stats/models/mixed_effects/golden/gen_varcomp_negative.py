#!/usr/bin/env python3
# Writes ../varcomp_negative.S: MINQUE(0) where it puts a variance component
# below 0, against a dense numpy solve of its equations, K(k, l) =
# tr(M V_k M V_l), rhs_k = y'M V_k M y (V_k = Z_k Z_k', the residual's V = I,
# M the projection off the fixed effects).  With equal group means the
# balanced layout makes V = sum theta_k V_k singular; the fixed effects and
# predicted random effects come from generalised least squares with the
# negative component counted as 0: least squares and zero random effects.
# Run from this folder with /usr/bin/python3: python3 gen_varcomp_negative.py
import os

import numpy as np

from varcomp_layouts import chars, indicators, minque0, vec

rng = np.random.default_rng(9127)


def centred(sizes, mean):
    y = []
    for n in sizes:
        v = np.round(rng.normal(0, 1, n), 2)
        v[-1] = -v[:-1].sum()
        y.extend(v + mean)
    return np.array(y)


out = ["# varcomp by MINQUE(0) with a component below 0, against numpy; written by",
       "# golden/gen_varcomp_negative.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))"]
cases = [("balanced", [4, 4, 4]), ("unbalanced", [3, 4, 5, 2])]
for name, sizes in cases:
    y = centred(sizes, 2.5)
    g = np.repeat(["g%d" % (i + 1) for i in range(len(sizes))], sizes)
    Z = indicators(g)
    X = np.ones((len(y), 1))
    th, beta, b = minque0(y, X, [Z])
    out.append("d <- data.frame(y = %s, g = factor(%s))" % (vec(y), chars(g)))
    out.append("is.random(d$g) <- T")
    out.append("v <- varcomp(y ~ g, data = d)")
    out.append("c(%s = T, var = near(v$variances, %s, 1e-10), negative = v$variances[1] < 0," % (name, vec(th)))
    out.append("\tcoef = near(coef(v), %s, 1e-12), ranef = all(abs(ranef(v)) < 1e-12))" % vec(beta))
# Unequal means, unbalanced, a negative estimate with V not singular: the
# component still counts as 0 in the generalised least squares.
sizes = [2, 6, 3, 5, 4]
g = np.repeat(["g%d" % (i + 1) for i in range(len(sizes))], sizes)
x = np.round(rng.uniform(0, 10, len(g)), 1)
Z = indicators(g)
e = rng.normal(0, 1.5, len(g))
e -= 0.9 * Z @ (Z.T @ e / Z.sum(0))
y = np.round(1 + 0.5 * x + e, 2)
X = np.column_stack([np.ones(len(g)), x])
th, beta, b = minque0(y, X, [Z])
assert th[0] < 0
out.append("d <- data.frame(y = %s, x = %s, g = factor(%s))" % (vec(y), vec(x), chars(g)))
out.append("is.random(d$g) <- T")
out.append("v <- varcomp(y ~ x + g, data = d)")
out.append("c(regression = T, var = near(v$variances, %s, 1e-10), coef = near(coef(v), %s, 1e-10)," % (vec(th), vec(beta)))
out.append("\tranef = all(abs(ranef(v)) < 1e-12), se = near(sqrt(diag(v$var.coef)), %s, 1e-9))"
           % vec(np.sqrt(np.diag(th[-1] * np.linalg.inv(X.T @ X)))))
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "varcomp_negative.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
