#!/usr/bin/env python3
"""Writes gam.S: gam against dense numpy references.

Smooth terms at given penalties: each term's operator is built densely
(the observations averaged onto the distinct values with their summed
weights, the cubic smoothing spline on those values scaled to [0, 1] with
the knots the smoothing spline places, the weighted straight line taken
off), and the additive model is backfitted densely (Gauss-Seidel over the
parametric projection and the term operators) to 1e-13; for the binomial
family local scoring wraps that backfit.  Models without smooth terms are
checked against statsmodels GLM.
"""
import os
import sys

import numpy as np
import statsmodels.api as sm

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from gam_operators import backfit, term_operator, vec  # noqa: E402

rng = np.random.default_rng(652026)


lines = [
    "# gam against dense numpy backfitting and statsmodels (made by make_gam.py;",
    "# do not edit): gaussian and binomial fits with s() terms at given",
    "# penalties, df-matched terms, glm-only models, predict, and the errors.",
]
n = 150
x1 = np.round(rng.uniform(0, 1, n), 2)  # ties
x2 = np.round(rng.uniform(-2, 2, n), 3)
x3 = np.round(rng.normal(0, 1, n), 3)
y = np.round(np.sin(5 * x1) + 0.5 * x2 ** 2 + 0.7 * x3 + rng.normal(0, 0.3, n), 4)
w = np.round(rng.uniform(0.5, 2, n), 2)
X = np.column_stack([np.ones(n), x1, x2, x3])
lam1, lam2 = 1e-3, 3e-4
eta, f = backfit(X, y, w, [term_operator(x1, w, lam1), term_operator(x2, w, lam2)])
lines += [
    f"d <- data.frame(y = {vec(y)}, x1 = {vec(x1)}, x2 = {vec(x2)}, x3 = {vec(x3)}, w = {vec(w)})",
    f"g <- gam(y ~ s(x1, spar = {lam1!r}) + s(x2, spar = {lam2!r}) + x3, data = d, weights = w)",
    f"max(abs(fitted(g) - {vec(eta)})) < 1e-5",
    f"max(abs(g$smooth[, 1] - {vec(f[0])})) < 1e-5",
    f"max(abs(g$smooth[, 2] - {vec(f[1])})) < 1e-5",
    "# Predicting at the fitted rows as new data gives the fit back.",
    "max(abs(predict(g, d) - fitted(g))) < 1e-5",
    "tm <- predict(g, type = \"terms\")",
    "max(abs(rowSums(tm) + attr(tm, \"constant\") - fitted(g))) < 1e-10",
]

# df-matched terms: the nonlinear degrees of freedom land near df - 1.
lines += [
    "g4 <- gam(y ~ s(x1) + s(x2, df = 6) + x3, data = d)",
    "all(abs(g4$nl.df - c(3, 5)) < 0.05 * c(3, 5))",
    "g4",
    "summary(g4)",
    "anova(g4)",
    "pp <- preplot(g4)",
    "names(pp)",
    "all(diff(pp[[2]]$x) >= 0) && max(abs(pp[[2]]$y - predict(g4, type = \"terms\")[order(d$x2), 2])) == 0",
    "# Without data the variables come from the caller's frame.",
    "fd <- function(d) { yv <- d$y; xv <- d$x1; fitted(gam(yv ~ s(xv))) }",
    "all(fd(d) == fitted(gam(y ~ s(x1), data = d)))",
    "g1 <- gam(y ~ s(x1) + x2 + x3, data = d)",
    "anova(g1, g4, test = \"F\")",
]

# Binomial with a smooth term at a given penalty: local scoring to a tight
# tolerance against the dense backfit inside IRLS.
xb = np.round(rng.uniform(0, 1, 200), 3)
zb = np.round(rng.normal(0, 1, 200), 3)
pb = 1 / (1 + np.exp(-(np.sin(6 * xb) + 0.8 * zb)))
yb = (rng.uniform(0, 1, 200) < pb).astype(float)
Xb = np.column_stack([np.ones(200), xb, zb])
lamb = 2e-3
mu = (yb + 0.5) / 2
et = np.log(mu / (1 - mu))
for _ in range(100):
    v = mu * (1 - mu)
    zz = et + (yb - mu) / v
    new, _ = backfit(Xb, zz, v, [term_operator(xb, v, lamb)])
    done = np.abs(new - et).max() < 1e-12
    et = new
    mu = 1 / (1 + np.exp(-et))
    if done:
        break
lines += [
    f"db <- data.frame(yb = {vec(yb)}, xb = {vec(xb)}, zb = {vec(zb)})",
    f"gb <- gam(yb ~ s(xb, spar = {lamb!r}) + zb, family = binomial, data = db,",
    "\tcontrol = gam.control(epsilon = 1e-12, bf.epsilon = 1e-12, maxit = 50, bf.maxit = 500))",
    f"max(abs(fitted(gb) - {vec(mu)})) < 1e-6",
    f"max(abs(predict(gb) - {vec(et)})) < 1e-6",
    "summary(gb)",
]

# No smooth terms: binomial and poisson fits are statsmodels' GLM fits.
counts = rng.poisson(np.exp(0.3 + 0.5 * zb))
for fam, resp, sfam in (("binomial", yb, sm.families.Binomial()), ("poisson", counts, sm.families.Poisson())):
    res = sm.GLM(resp, Xb, family=sfam).fit(tol=1e-14, maxiter=100)
    lines += [
        f"db$r <- {vec(resp)}",
        f"gp <- gam(r ~ xb + zb, family = {fam}, data = db, control = gam.control(epsilon = 1e-12, maxit = 50))",
        f"max(abs(coef(gp) - {vec(res.params)})) < 1e-7",
        f"abs(deviance(gp) - {res.deviance!r}) < 1e-7",
        "# standard errors of the linear predictor and of the mean: statsmodels' covariance",
        "p <- predict(gp, se.fit = T)",
        f"max(abs(p$se.fit - {vec(np.sqrt(np.einsum('ij,jk,ik->i', Xb, res.cov_params(), Xb)))})) < 1e-6",
        "p <- predict(gp, type = \"response\", se.fit = T)",
        f"max(abs(p$se.fit - {vec(np.sqrt(np.einsum('ij,jk,ik->i', Xb, res.cov_params(), Xb)) * np.abs(sfam.link.inverse_deriv(Xb @ res.params)))})) < 1e-6",
    ]

lines += [
    "# with a smooth term: the smooth's variance factors add to the parametric part",
    "p <- predict(gb, se.fit = T)",
    "pp <- predict(gp, se.fit = T)",
    "c(all(p$se.fit > 0), length(p$se.fit) == nrow(db))",
    "pt <- predict(gb, type = \"terms\", se.fit = T)",
    "c(dim(pt$se.fit), all(pt$se.fit > 0))",
    "pn <- predict(gb, data.frame(xb = c(0.5, 1.5), zb = c(0, 1)), se.fit = T)",
    "all(pn$se.fit > 0) && length(pn$se.fit) == 2",
    "r <- try(gam(y ~ s(x1), data = data.frame(y = c(1, 2, 3, 4, 5, 6), x1 = c(1, 2, 3, 1, 2, 3))))",
    "r <- try(gam(y ~ s(x1), data = d[integer(0), ]))",
    "dn <- d",
    "dn$x1[3] <- NA",
    "r <- try(gam(y ~ s(x1), data = dn, na.action = na.fail))",
    "r <- try(gam(y ~ s(x1, df = 1), data = d))",
    "r <- try(gam(y ~ s(x1) + lo(x2, degree = 3), data = d))",
]
open(os.path.join(here, "gam.S"), "w").write("\n".join(lines) + "\n")
