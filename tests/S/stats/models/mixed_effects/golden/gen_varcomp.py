#!/usr/bin/env python3
# Writes ../varcomp.S: MINQUE(0) variance components against a dense numpy
# solve of their equations, K(k, l) = tr(M V_k M V_l), rhs_k = y'M V_k M y
# with V_k = Z_k Z_k' (the residual's V = I) and M the projection off the
# fixed effects, to 1e-10; the fixed effects and predicted random effects
# by generalised least squares at those variances.  A balanced one-way
# layout, a two-way nested layout with a fixed and a random factor, and
# both factors random.
# Run from this folder with /usr/bin/python3: python3 gen_varcomp.py
import os

import numpy as np

from varcomp_layouts import chars, indicators, minque0, nested_layout, vec

rng = np.random.default_rng(6341)


out = ["# varcomp by MINQUE(0) against numpy; written by golden/gen_varcomp.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))"]
# Balanced one-way: 5 groups of 4.
g = np.repeat(["a", "b", "c", "d", "e"], 4)
y = np.round(10 + rng.normal(0, 1.5, 5)[np.repeat(np.arange(5), 4)] + rng.normal(0, 1, 20), 3)
th, beta, b = minque0(y, np.ones((20, 1)), [indicators(g)])
out.append("d1 <- data.frame(y = %s, g = factor(%s))" % (vec(y), chars(g)))
out.append("is.random(d1$g) <- T")
out.append("v <- varcomp(y ~ g, data = d1)")
out.append("c(oneway = T, var = near(v$variances, %s, 1e-10), coef = near(coef(v), %s, 1e-10),"
           % (vec(th), vec(beta)))
out.append("\tranef = near(ranef(v), %s, 1e-9), named = all(names(v$variances) == c(\"g\", \"Residuals\")))"
           % vec(b))
# Balanced one-way: MINQUE(0) is the analysis-of-variance estimate.
yy = y.reshape(5, 4)
msw = ((yy - yy.mean(1, keepdims=True)) ** 2).sum() / 15
msb = 4 * ((yy.mean(1) - yy.mean()) ** 2).sum() / 4
out.append("near(v$variances, %s, 1e-10)" % vec([(msb - msw) / 4, msw]))
# Two-way nested: fixed A (3 levels), random B within A (2 to 4 per A level),
# 2 to 3 rows per cell.
A, B, cells, y2, XA = nested_layout(rng, 3)
n = len(A)
th, beta, b = minque0(y2, XA, [indicators(cells)])
out.append("d2 <- data.frame(y = %s, A = factor(%s), B = factor(%s))" % (vec(y2), chars(A), chars(B)))
out.append("is.random(d2$B) <- T")
out.append("options(contrasts = c(\"contr.treatment\", \"contr.poly\"))")
out.append("v <- varcomp(y ~ A + A:B, data = d2)")
out.append("c(nested = T, var = near(v$variances, %s, 1e-10), coef = near(coef(v), %s, 1e-9),"
           % (vec(th), vec(beta)))
out.append("\tranef = near(ranef(v), %s, 1e-9))" % vec(b))
# Both random.
th, beta, b = minque0(y2, np.ones((n, 1)), [indicators(A), indicators(cells)])
out.append("is.random(d2) <- T")
out.append("v <- varcomp(y ~ A + A:B, data = d2)")
out.append("c(random2 = T, var = near(v$variances, %s, 1e-10), coef = near(coef(v), %s, 1e-9),"
           % (vec(th), vec(beta)))
out.append("\tranef = near(ranef(v), %s, 1e-9))" % vec(b))
out.append("v")
# Errors that name the fault.
out.append("d3 <- data.frame(y = c(1.5, 2, 3.5), g = factor(c(\"a\", \"a\", \"a\")), x = c(1.5, 2.5, 3))")
out.append("is.random(d3$g) <- T")
out.append("r <- try(varcomp(y ~ g, data = d3))")
out.append("is.random(d3$x) <- T")
out.append("r <- try(varcomp(y ~ x, data = d3))")
out.append("r <- try(varcomp(y ~ g, data = d3[integer(0), ]))")
out.append("r <- try(varcomp(y ~ g, data = d1, control = list(tol = 1e-8, step = 2)))")
# The MINQUE solve itself: a zero singular value with a zero right-hand
# side adds nothing (no 0/0), and the tolerance comes back scaled by the
# largest singular value plus one.
out.append("z <- .Fortran(\"minqz\", 0, 1, 2, 1, tol = 1e-8, double(1), double(1), c(2.5, 0, 0, 0), double(4), sv = double(2),")
out.append("\tdouble(2), theta = double(2), info = integer(1))")
out.append("c(theta = all(z$theta == 0), sv = all(z$sv == c(2.5, 0)), tol = near(z$tol, 3.5e-8, 1e-15), info = z$info == 0)")
out.append("r <- try(.Fortran(\"kmatz\", 4, 2, 1, 2, 3, double(4), double(4)))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "varcomp.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
