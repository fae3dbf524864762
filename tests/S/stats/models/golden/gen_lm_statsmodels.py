#!/usr/bin/env python3
# Writes ../lm_statsmodels.S: weighted least squares with a numeric variable,
# a three-level factor under Helmert contrasts and their interaction, and an
# offset, checked against statsmodels WLS (coefficients, standard errors, t,
# p, sigma, R-squared, F), the type 1 sums of squares of its nested fits, the influence of each row
# and get_prediction
# standard errors.  Run from this folder: python3 gen_lm_statsmodels.py
import os
import numpy as np
import pandas as pd
import statsmodels.formula.api as smf

rng = np.random.default_rng(62)
n = 30
x = np.round(rng.uniform(0, 10, n), 3)
f = np.array(["a", "b", "c"])[rng.integers(0, 3, n)]
w = np.round(rng.uniform(0.5, 2, n), 3)
off = np.round(rng.uniform(-1, 1, n), 3)
eff = {"a": 0.0, "b": 1.5, "c": -0.7}
slope = {"a": 0.8, "b": 1.1, "c": 0.5}
y = np.round(2 + np.array([eff[v] + slope[v] * xv for v, xv in zip(f, x)]) + off
             + rng.normal(0, 1, n) / np.sqrt(w), 4)
d = pd.DataFrame(dict(x=x, f=f, w=w, off=off, y=y))

# The columns in the order lm makes them.
names = ["Intercept", "x", "C(f, Helmert)[H.b]", "C(f, Helmert)[H.c]",
         "x:C(f, Helmert)[H.b]", "x:C(f, Helmert)[H.c]"]
# statsmodels WLS takes no offset: the response less the offset is the same fit.
wls = smf.wls("I(y - off) ~ x + C(f, Helmert) + x:C(f, Helmert)", d, weights=w).fit()
wls_noff = smf.wls("y ~ x + C(f, Helmert) + x:C(f, Helmert)", d, weights=w).fit()
ols_small = smf.ols("y ~ x", d).fit()
ols_big = smf.ols("y ~ x + C(f, Helmert)", d).fit()
# Type 1 sums of squares as the drops in weighted RSS along the nested WLS
# fits (anova_lm does not weight them), F and p from those.
seq = [smf.wls(f, d, weights=w).fit() for f in
       ("y ~ 1", "y ~ C(f, Helmert)", "y ~ C(f, Helmert) + x", "y ~ C(f, Helmert) + x + x:C(f, Helmert)")]
from scipy import stats
ss1 = [seq[i].ssr - seq[i + 1].ssr for i in range(3)] + [seq[3].ssr]
df1 = [seq[i].df_resid - seq[i + 1].df_resid for i in range(3)] + [seq[3].df_resid]
F1 = [ss1[i] / df1[i] / seq[3].scale for i in range(3)]
table = dict(sum_sq=ss1, df=df1, F=F1, p=[stats.f.sf(F1[i], df1[i], seq[3].df_resid) for i in range(3)])
new = pd.DataFrame(dict(x=[0.5, 5.0, 9.5], f=["c", "a", "b"]))
pred = wls_noff.get_prediction(new)

def vec(v):
    return "c(%s)" % ", ".join(repr(float(t)) for t in v)

out = ["# Weighted least squares with a factor under Helmert contrasts, an",
       "# interaction and an offset against statsmodels; written by",
       "# golden/gen_lm_statsmodels.py.",
       "near <- function(a, b, tol = 1e-10) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "d <- data.frame(x = %s, f = factor(c(%s)), w = %s, off = %s, y = %s)" % (
           vec(x), ", ".join('"%s"' % v for v in f), vec(w), vec(off), vec(y)),
       "options(contrasts = c(\"contr.helmert\", \"contr.poly\"))"]
for tag, fit, call in (
        ("offset", wls, "lm(y ~ x + f + x:f, data = d, weights = w, offset = off)"),
        ("wls", wls_noff, "lm(y ~ x + f + x:f, data = d, weights = w)")):
    out += ["fit <- %s" % call, "s <- summary(fit)", "cf <- s$coefficients",
            "c(%s = T, coef = near(cf[, 1], %s), se = near(cf[, 2], %s), t = near(cf[, 3], %s)," % (
                tag, vec(fit.params[names]), vec(fit.bse[names]), vec(fit.tvalues[names])),
            "\tp = near(cf[, 4], %s), sigma = near(s$sigma, %r)," % (
                vec(fit.pvalues[names]), float(np.sqrt(fit.scale))),
            "\tr2 = near(s$r.squared, %r), F = near(s$fstatistic[1], %r))" % (
                float(fit.rsquared), float(fit.fvalue))]
# patsy puts the factor's term before x: the anova fit is written in its order.
out += ["a <- anova(lm(y ~ f + x + x:f, data = d, weights = w))",
        "c(anova = T, ss = near(a[[\"Sum of Sq\"]], %s), df = all(a$Df == %s)," % (
            vec(table["sum_sq"]), vec(table["df"])),
        "\tF = near(a[[\"F Value\"]][1:3], %s), p = near(a[[\"Pr(F)\"]][1:3], %s))" % (
            vec(table["F"]), vec(table["p"])),
        "p <- predict(fit, data.frame(x = c(0.5, 5, 9.5), f = c(\"c\", \"a\", \"b\")), se.fit = T)",
        "c(predict = T, fit = near(p$fit, %s), se = near(p$se.fit, %s), df = p$df == %d)" % (
            vec(pred.predicted_mean), vec(pred.se_mean), int(wls_noff.df_resid)),
        "small <- lm(y ~ x, data = d)",
        "big <- lm(y ~ x + f, data = d)",
        "a <- anova(small, big)",
        "c(nested = T, rss = near(a$RSS, %s), F = near(a[[\"F Value\"]][2], %r)," % (
            vec([ols_small.ssr, ols_big.ssr]), float(
                ((ols_small.ssr - ols_big.ssr) / 2) / (ols_big.ssr / ols_big.df_resid))),
        "\tp = near(a[[\"Pr(F)\"]][2], %r))" % float(
            ols_big.compare_f_test(ols_small)[1])]
# Influence of each row of the unweighted fit y ~ x + f: the diagonal of the
# hat matrix, the change of the coefficients when the row is left out and
# the residual standard error without it (patsy puts x after the factor).
from statsmodels.stats.outliers_influence import OLSInfluence
inf = OLSInfluence(ols_big)
out += ["i <- lm.influence(big)",
        "c(influence = T, hat = near(i$hat, %s), coef = near(as.vector(i$coefficients), %s)," % (
            vec(inf.hat_matrix_diag), vec(inf.dfbeta[:, [0, 3, 1, 2]].ravel(order="F"))),
        "\tsigma = near(i$sigma, %s), hat.qr = near(hat(big$qr), %s))" % (
            vec(np.sqrt(inf.sigma2_not_obsi)), vec(inf.hat_matrix_diag))]
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lm_statsmodels.S"), "w").write(
    "\n".join(out) + "\n")
