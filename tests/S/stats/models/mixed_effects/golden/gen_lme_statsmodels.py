#!/usr/bin/env python3
# Writes ../lme_statsmodels.S: lme fits against statsmodels MixedLM on the
# orthodontic growth data of Potthoff and Roy (1964; 27 subjects, distance
# at ages 8 to 12 by 2) and on generated unbalanced data: random intercept,
# and random intercept and slope, by REML and ML.  Fixed effects, the
# random-effects covariance and the residual variance to 1e-5 relative,
# the log-likelihood to 1e-8; the five parametrisations reach one fit; the
# predicted random effects, fitted values at both levels, and the
# likelihood ratio of nested ML fits.
# Run from this folder with /usr/bin/python3: python3 gen_lme_statsmodels.py
import os
import warnings

import numpy as np
import statsmodels.api as sm

warnings.simplefilter("ignore")

D = [[26, 25, 29, 31], [21.5, 22.5, 23, 26.5], [23, 22.5, 24, 27.5], [25.5, 27.5, 26.5, 27],
     [20, 23.5, 22.5, 26], [24.5, 25.5, 27, 28.5], [22, 22, 24.5, 26.5], [24, 21.5, 24.5, 25.5],
     [23, 20.5, 31, 26], [27.5, 28, 31, 31.5], [23, 23, 23.5, 25], [21.5, 23.5, 24, 28],
     [17, 24.5, 26, 29.5], [22.5, 25.5, 25.5, 26], [23, 24.5, 26, 30], [22, 21.5, 23.5, 25],
     [21, 20, 21.5, 23], [21, 21.5, 24, 25.5], [20.5, 24, 24.5, 26], [23.5, 24.5, 25, 26.5],
     [21.5, 23, 22.5, 23.5], [20, 21, 21, 22.5], [21.5, 22.5, 23, 25], [23, 23, 23.5, 24],
     [20, 21, 22, 21.5], [16.5, 19, 19, 19.5], [24.5, 25, 28, 28]]
names = ["M%d" % i for i in range(1, 17)] + ["F%d" % i for i in range(1, 12)]
dist = np.array(D, float).ravel()
age = np.tile([8.0, 10, 12, 14], 27)
subj = np.repeat(names, 4)

rng = np.random.default_rng(6301)
sizes = rng.integers(2, 9, 30)
gid = np.repeat(np.arange(30), sizes)
n = len(gid)
gx = np.round(rng.uniform(0, 5, n), 3)
gz = np.round(rng.normal(0, 1, n), 3)
b0 = rng.normal(0, 1.2, 30)
b1 = rng.normal(0, 0.4, 30)
gy = np.round(2 + 0.7 * gx - 0.5 * gz + b0[gid] + b1[gid] * gx + rng.normal(0, 0.6, n), 4)
glab = np.array(["g%02d" % (i + 1) for i in range(30)])[gid]


def fit(y, X, Z, groups, reml):
    best = None
    for method in ("bfgs", "lbfgs", "cg", "nm"):
        try:
            r = sm.MixedLM(y, X, groups=groups, exog_re=Z).fit(
                reml=reml, method=method, gtol=1e-12, maxiter=20000)
        except Exception:
            continue
        if best is None or r.llf > best.llf:
            best = r
    return best


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in np.ravel(v, order="F")) + ")"


out = []
w = out.append
w("# lme against statsmodels MixedLM; written by golden/gen_lme_statsmodels.py.")
w("near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))")
w("ortho <- data.frame(distance = %s, age = %s, Subject = c(%s))" % (
    vec(dist), "rep(c(8, 10, 12, 14), 27)",
    ", ".join('"%s"' % s for s in subj)))
w("gen <- data.frame(y = %s, x = %s, z = %s, g = c(%s))" % (
    vec(gy), vec(gx), vec(gz), ", ".join('"%s"' % s for s in glab)))

X1 = sm.add_constant(age)
cases = [
    ("ortho.slope.reml", "lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho)",
     dist, X1, X1, subj, True),
    ("ortho.slope.ml", "lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho, est.method = \"ML\")",
     dist, X1, X1, subj, False),
    ("ortho.int.reml", "lme(distance ~ age, random = ~ 1, cluster = ~ Subject, data = ortho)",
     dist, X1, np.ones((108, 1)), subj, True),
    ("ortho.int.ml", "lme(distance ~ age, cluster = ~ Subject, data = ortho, est.method = \"ML\")",
     dist, X1, np.ones((108, 1)), subj, False),
    ("gen.slope.reml", "lme(y ~ x + z, random = ~ x, cluster = ~ g, data = gen)",
     gy, sm.add_constant(np.column_stack([gx, gz])), sm.add_constant(gx), glab, True),
    ("gen.slope.ml", "lme(y ~ x + z, random = ~ x, cluster = ~ g, data = gen, est.method = \"ML\")",
     gy, sm.add_constant(np.column_stack([gx, gz])), sm.add_constant(gx), glab, False),
]
res = {}
for label, call, y, X, Z, g, reml in cases:
    r = fit(y, X, Z, g, reml)
    res[label] = r
    w("fit <- %s" % call)
    w("c(%s = T, fixef = near(fixef(fit), %s, 1e-5), re.cov = near(fit$re.cov, %s, 1e-5),"
      % (label, vec(r.fe_params), vec(np.asarray(r.cov_re))))
    w("\tsigma2 = near(fit$sigma^2, %r, 1e-5), loglik = near(fit$loglik, %r, 1e-8))" % (r.scale, r.llf))

# The predicted random effects and fitted values of the REML slope fit.
r = res["ortho.slope.reml"]
re = r.random_effects
pick = ["M1", "M13", "F10", "F11"]
w("fit <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho)")
w("b <- ranef(fit)")
w("c(ranef = near(b[c(%s), ], %s, 1e-4), dims = all(dim(b) == c(27, 2)))" % (
    ", ".join('"%s"' % s for s in pick),
    vec(np.array([np.asarray(re[s]) for s in pick]))))
fe = np.asarray(r.fe_params)
f0 = X1 @ fe
f1 = f0 + np.array([X1[i] @ np.asarray(re[subj[i]]) for i in range(108)])
w("c(level0 = near(fitted(fit, level = 0), %s, 1e-6)," % vec(f0))
w("\tlevel1 = near(fitted(fit), %s, 1e-5)," % vec(f1))
w("\tresid0 = near(residuals(fit, level = 0), %s, 1e-6))" % vec(dist - f0))
w("new <- data.frame(age = c(9, 11.5), Subject = c(\"M13\", \"Nobody\"))")
p1 = np.array([fe[0] + fe[1] * 9 + np.asarray(re["M13"]) @ [1, 9], np.nan])
w("p1 <- predict(fit, new)")
w("c(predict0 = near(predict(fit, new, level = 0), %s, 1e-6), predict1 = near(p1[1], %r, 1e-5),"
  % (vec([fe[0] + fe[1] * 9, fe[0] + fe[1] * 11.5]), p1[0]))
w("\tunknown = as.vector(is.na(p1[2])))")

# Every parametrisation reaches the same REML fit.
w("for(pm in c(\"matrixlog\", \"cholesky\", \"logcholesky\", \"spherical\", \"givens\")) {")
w("\tf <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho, re.paramtr = pm)")
w("\tprint(c(pm, near(f$re.cov, %s, 1e-5), near(f$loglik, %r, 1e-8)), quote = F)" % (
    vec(np.asarray(r.cov_re)), r.llf))
w("}")

# Nested ML fits: random intercept against intercept and slope.
lr = 2 * (res["ortho.slope.ml"].llf - res["ortho.int.ml"].llf)
w("f1 <- lme(distance ~ age, cluster = ~ Subject, data = ortho, est.method = \"ML\")")
w("f2 <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho, est.method = \"ML\")")
w("a <- anova(f1, f2)")
w("c(lr = near(a$L.Ratio[2], %r, 1e-6), df = a$df.diff[2] == 2, p = near(a[[\"p-value\"]][2], %r, 1e-5))"
  % (lr, float(np.exp(-lr / 2))))

# Fixed-effects intervals from the t distribution on N - p degrees of
# freedom with statsmodels' standard errors of the REML fit.
from scipy import stats
r = res["ortho.slope.reml"]
h = stats.t.ppf(0.975, 106) * np.asarray(r.bse_fe)
w("fit <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho)")
w("iv <- intervals(fit)")
w("c(intervals = near(iv[, c(1, 3)], %s, 1e-5), bad = inherits(try(intervals(fit, level = 2)), \"Error\"))"
  % vec(np.column_stack([np.asarray(r.fe_params) - h, np.asarray(r.fe_params) + h])))
# What users read: the summary of the ML fit and the table of the test.
w("summary(f2)")
w("a")
# A diagonal factor is a narrower model than the unstructured one, and
# with one random effect every structure is the same model.
w("fd <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho, re.structure = \"diagonal\")")
w("fi <- lme(distance ~ age, cluster = ~ Subject, data = ortho, re.structure = \"identity\")")
w("fu <- lme(distance ~ age, cluster = ~ Subject, data = ortho)")
w("c(diagonal = fd$re.cov[1, 2] == 0 && fd$loglik < %r, identity = near(fi$loglik, fu$loglik, 1e-10))"
  % res["ortho.slope.reml"].llf)
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "lme_statsmodels.S"), "w") as f:
    f.write("\n".join(out) + "\n")
