#!/usr/bin/env python3
# Writes ../glm_statsmodels.S: glm fits of the binomial family (a two-column
# response under the logit link, proportions with weights under the probit
# and cloglog links), Poisson with an offset, Gamma with the inverse link and
# the inverse Gaussian, checked against statsmodels GLM: coefficients,
# standard errors, deviance, null deviance and the dispersion; the same at
# the default control to the printed digits; an offset given as an argument
# at new data, a factor response, and drop1's F and chi-squared tests.
# Run from this folder: python3 gen_glm_statsmodels.py
import os
import numpy as np
import statsmodels.api as sm

rng = np.random.default_rng(6201)
n = 25
x = np.round(rng.uniform(-2, 2, n), 3)
z = np.round(rng.uniform(0, 1, n), 3)
X = sm.add_constant(np.column_stack([x, z]))
trials = rng.integers(5, 20, n)
succ = rng.binomial(trials, 1 / (1 + np.exp(-(0.3 + 0.9 * x - 0.6 * z))))
expo = np.round(rng.uniform(1, 5, n), 3)
counts = rng.poisson(expo * np.exp(0.2 + 0.4 * x + 0.3 * z))
gam = np.round(rng.gamma(4, 1 / (4 * (0.5 + 0.2 * x + 0.3 * z + 0.6))), 5)
ig = np.round(rng.wald(1 / np.sqrt(1.0 + 0.3 * x + 0.5 * z), 3), 5)

F = sm.families
L = sm.families.links
cases = [
    ("logit2", "glm(cbind(s, n - s) ~ x + z, family = binomial, data = d, control = ctl)",
     sm.GLM(np.column_stack([succ, trials - succ]), X, family=F.Binomial())),
    ("probit", "glm(s / n ~ x + z, family = binomial(link = probit), data = d, weights = n, control = ctl)",
     sm.GLM(np.column_stack([succ, trials - succ]), X, family=F.Binomial(L.probit()))),
    ("cloglog", "glm(s / n ~ x + z, family = binomial(link = cloglog), data = d, weights = n, control = ctl)",
     sm.GLM(np.column_stack([succ, trials - succ]), X, family=F.Binomial(L.cloglog()))),
    ("poisson", "glm(k ~ x + z + offset(log(e)), family = poisson, data = d, control = ctl)",
     sm.GLM(counts, X, family=F.Poisson(), offset=np.log(expo))),
    ("Gamma", "glm(g ~ x + z, family = Gamma, data = d, control = ctl)",
     sm.GLM(gam, X, family=F.Gamma(L.inverse_power()))),
    ("inverse.gaussian", "glm(v ~ x + z, family = inverse.gaussian, data = d, control = ctl)",
     sm.GLM(ig, X, family=F.InverseGaussian())),
]

def vec(v):
    return "c(%s)" % ", ".join(repr(float(t)) for t in v)

out = ["# glm against statsmodels GLM; written by golden/gen_glm_statsmodels.py.",
       "near <- function(a, b, tol) length(a) == length(b) && all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "d <- data.frame(x = %s, z = %s, n = %s, s = %s, e = %s, k = %s, g = %s, v = %s)" % (
           vec(x), vec(z), vec(trials), vec(succ), vec(expo), vec(counts), vec(gam), vec(ig)),
       "ctl <- glm.control(epsilon = 1e-14, maxit = 50)"]
for tag, call, model in cases:
    r = model.fit(tol=1e-14, maxiter=200)
    out += ["fit <- %s" % call, "s <- summary(fit)",
            "c(%s = T, coef = near(coef(fit), %s, 1e-8), se = near(s$coefficients[, 2], %s, 1e-7)," % (
                tag, vec(r.params), vec(r.bse)),
            "\tdeviance = near(deviance(fit), %r, 1e-10), null = near(fit$null.deviance, %r, 1e-10)," % (
                float(r.deviance), float(r.null_deviance)),
            "\tdispersion = near(s$dispersion, %r, 1e-7), df = fit$df.residual == %d)" % (
                float(r.scale), int(r.df_resid))]
# Predictions of the Gamma fit at new rows with their standard errors, on
# the link and the response scales (the delta method).
new = np.array([[1, -1.5, 0.2], [1, 0.0, 0.5], [1, 1.8, 0.9]])
gfit = cases[4][2].fit(tol=1e-14, maxiter=200)
eta = new @ gfit.params
se_eta = np.sqrt(np.einsum("ij,jk,ik->i", new, gfit.cov_params(), new))
mu = 1 / eta
out += ["fit <- %s" % cases[4][1],
        "nd <- data.frame(x = c(-1.5, 0, 1.8), z = c(0.2, 0.5, 0.9))",
        "pl <- predict(fit, nd, se.fit = T)",
        "pr <- predict(fit, nd, type = \"response\", se.fit = T)",
        "c(predict = T, link = near(pl$fit, %s, 1e-8), se.link = near(pl$se.fit, %s, 1e-7)," % (
            vec(eta), vec(se_eta)),
        "\tresponse = near(pr$fit, %s, 1e-8), se.response = near(pr$se.fit, %s, 1e-7))" % (
            vec(mu), vec(se_eta * mu ** 2))]
# anova of nested fits: Poisson by the chi-squared test, Gamma by the F test
# against the dispersion (Pearson) of the larger model.
from scipy import stats
X1 = sm.add_constant(x)
p1 = sm.GLM(counts, X1, family=F.Poisson(), offset=np.log(expo)).fit(tol=1e-14, maxiter=200)
p2 = cases[3][2].fit(tol=1e-14, maxiter=200)
dd = p1.deviance - p2.deviance
out += ["a <- anova(glm(k ~ x + offset(log(e)), family = poisson, data = d, control = ctl),",
        "\tglm(k ~ x + z + offset(log(e)), family = poisson, data = d, control = ctl), test = \"Chisq\")",
        "c(anova.chisq = T, dev = near(a[[\"Resid. Dev\"]], %s, 1e-10), df = all(a[[\"Resid. Df\"]] == %s)," % (
            vec([p1.deviance, p2.deviance]), "c(%d, %d)" % (int(p1.df_resid), int(p2.df_resid))),
        "\tp = near(a[[\"Pr(Chi)\"]][2], %r, 1e-8))" % float(stats.chi2.sf(dd, 1))]
g1 = sm.GLM(gam, X1, family=F.Gamma(L.inverse_power())).fit(tol=1e-14, maxiter=200)
g2 = gfit
fval = (g1.deviance - g2.deviance) / 1 / g2.scale
out += ["a <- anova(glm(g ~ x, family = Gamma, data = d, control = ctl), %s, test = \"F\")" % cases[4][1],
        "c(anova.F = T, dev = near(a[[\"Resid. Dev\"]], %s, 1e-10), F = near(a[[\"F Value\"]][2], %r, 1e-7)," % (
            vec([g1.deviance, g2.deviance]), float(fval)),
        "\tp = near(a[[\"Pr(F)\"]][2], %r, 1e-6))" % float(stats.f.sf(fval, 1, g2.df_resid))]
# At the default control the fit goes on until the printed digits are
# right: coefficients, standard errors and deviance to 1e-6.
out += ["# The default control."]
for tag, call, model in cases:
    r = model.fit(tol=1e-14, maxiter=200)
    out += ["fit <- %s" % call.replace(", control = ctl", ""), "s <- summary(fit)",
            "c(%s = T, coef = near(coef(fit), %s, 1e-6), se = near(s$coefficients[, 2], %s, 1e-6)," % (
                tag, vec(r.params), vec(r.bse)),
            "\tdeviance = near(deviance(fit), %r, 1e-6))" % float(r.deviance)]
out += ["fit <- %s" % cases[4][1].replace(", control = ctl", ""),
        "pl <- predict(fit, nd, se.fit = T)",
        "c(predict = T, link = near(pl$fit, %s, 1e-6), se.link = near(pl$se.fit, %s, 1e-6))" % (
            vec(eta), vec(se_eta))]
# An offset given as glm's argument counts at new data as in the fit.
pfit = sm.GLM(counts, X, family=F.Poisson(), offset=np.log(expo)).fit(tol=1e-14, maxiter=200)
ne = np.array([1.5, 2.0, 4.25])
out += ["# An offset argument at new data.",
        "fit <- glm(k ~ x + z, family = poisson, data = d, offset = log(e), control = ctl)",
        "nd$e <- %s" % vec(ne),
        "c(offset = T, link = near(predict(fit, nd), %s, 1e-8), response = near(predict(fit, nd, type = \"response\"), %s, 1e-8))" % (
            vec(new @ pfit.params + np.log(ne)), vec(np.exp(new @ pfit.params + np.log(ne))))]
# A binomial factor response: its first level that occurs is failure, also
# when the factor's first level has no rows.
yb = (succ * 2 > trials).astype(float)
bfit = sm.GLM(yb, X, family=F.Binomial()).fit(tol=1e-14, maxiter=200)
out += ["# A factor response whose first level is unused.",
        "d$f <- factor(ifelse(%s == 1, \"high\", \"low\"), levels = c(\"none\", \"low\", \"high\"))" % vec(yb),
        "fit <- glm(f ~ x + z, family = binomial, data = d, control = ctl)",
        "c(factor = T, coef = near(coef(fit), %s, 1e-8), deviance = near(deviance(fit), %r, 1e-10))" % (
            vec(bfit.params), float(bfit.deviance))]
# drop1 with tests: each term dropped from the full model, the F or
# chi-squared statistic of the nested comparison and its p-value; the scale
# is the full model's (the residual mean square of lm, the Pearson
# dispersion of a Gamma glm, 1 for the binomial).
out += ["# drop1 tests."]
ols = sm.OLS(gam, X).fit()
ds = {"x": np.column_stack([np.ones(n), z]), "z": np.column_stack([np.ones(n), x])}
fs, pf, chis, pc = [], [], [], []
for t in ("x", "z"):
    small = sm.OLS(gam, ds[t]).fit()
    f, pv, _ = ols.compare_f_test(small)
    fs.append(f); pf.append(pv)
    chi = (small.ssr - ols.ssr) / ols.scale
    chis.append(chi); pc.append(stats.chi2.sf(chi, 1))
out += ["a <- drop1(lm(g ~ x + z, data = d), test = \"F\")",
        "c(lm.F = T, F = near(a[[\"F Value\"]][-1], %s, 1e-8), p = near(a[[\"Pr(F)\"]][-1], %s, 1e-7), none = is.na(a[[\"Pr(F)\"]][1]))" % (
            vec(fs), vec(pf)),
        "a <- drop1(lm(g ~ x + z, data = d), test = \"Chisq\")",
        "c(lm.Chisq = T, p = near(a[[\"Pr(Chi)\"]][-1], %s, 1e-7))" % vec(pc)]
b_full = cases[0][2].fit(tol=1e-14, maxiter=200)
lr, plr = [], []
for t in ("x", "z"):
    small = sm.GLM(np.column_stack([succ, trials - succ]), ds[t], family=F.Binomial()).fit(tol=1e-14, maxiter=200)
    lr.append(small.deviance - b_full.deviance); plr.append(stats.chi2.sf(lr[-1], 1))
out += ["a <- drop1(glm(cbind(s, n - s) ~ x + z, family = binomial, data = d, control = ctl), test = \"Chisq\")",
        "c(binomial.Chisq = T, dev = near(a$Deviance[-1] - a$Deviance[1], %s, 1e-8), p = near(a[[\"Pr(Chi)\"]][-1], %s, 1e-7))" % (
            vec(lr), vec(plr))]
gf, pg = [], []
for t in ("x", "z"):
    small = sm.GLM(gam, ds[t], family=F.Gamma(L.inverse_power())).fit(tol=1e-14, maxiter=200)
    gf.append((small.deviance - gfit.deviance) / gfit.scale); pg.append(stats.f.sf(gf[-1], 1, gfit.df_resid))
out += ["a <- drop1(%s, test = \"F\")" % cases[4][1],
        "c(Gamma.F = T, F = near(a[[\"F Value\"]][-1], %s, 1e-7), p = near(a[[\"Pr(F)\"]][-1], %s, 1e-6))" % (
            vec(gf), vec(pg))]
out += ["r <- try(drop1(lm(g ~ x + z, data = d), test = \"t\"))"]
out += ["r <- try(anova(glm(k ~ x, family = poisson, data = d), glm(g ~ x, family = Gamma, data = d)))"]
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "glm_statsmodels.S"), "w").write(
    "\n".join(out) + "\n")
