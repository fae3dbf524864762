#!/usr/bin/env python3
"""Writes supsmu.S and bandwidths.S: the data and references, then the
checks of the S functions against values computed here independently
(the super smoother from its steps in tests/unit/stats/smooth/golden/make_smooth.py;
UCV over all pairs and statsmodels' least-squares cross-validation; the
Sheather-Jones equation and direct plug-in over all pairs, solved by scipy).
The expected output is the lines of TRUE that the checks print.
"""
import os
import sys

import numpy as np
from scipy.optimize import brentq, minimize_scalar
from statsmodels.nonparametric.kernel_density import KDEMultivariate

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../unit/smooth/golden"))
import make_smooth as ref  # noqa: E402  (writes its own table again, unchanged)

rng = np.random.default_rng(6601)


def s_vec(v):
    return "c(" + ", ".join(repr(float(a)) for a in v) + ")"


# ---- supsmu --------------------------------------------------------------------
x = np.round(rng.uniform(0, 10, 60), 1)       # unsorted, with ties
y = np.sin(x) + rng.normal(0, 0.3, 60)
o = np.argsort(x, kind="stable")
xs, ys = x[o], y[o]
keep = np.concatenate([[True], xs[1:] != xs[:-1]])
lines = ["# supsmu against the super smoother written from its steps (made by",
         "# make_scripts.py; do not edit): unsorted integer-valued and tied x, the",
         "# cross-validated span, a fixed span, bass 5 and the periodic mode.",
         "x <- " + s_vec(x), "y <- " + s_vec(y)]
for name, iper, span, bass in [("cv", 1, 0.0, 0.0), ("fixed", 1, 0.3, 0.0), ("bass", 1, 0.0, 5.0)]:
    smo, _ = ref.supsmu(xs, ys, np.ones(60), iper, span, bass)
    lines.append("ref.%s <- %s" % (name, s_vec(smo[keep])))
xp = rng.uniform(0, 1, 50)
yp = np.cos(2 * np.pi * xp) + rng.normal(0, 0.2, 50)
op = np.argsort(xp)
smo, _ = ref.supsmu(xp[op], yp[op], np.ones(50), 2, 0.0, 0.0)
lines += ["xp <- " + s_vec(xp), "yp <- " + s_vec(yp), "ref.periodic <- " + s_vec(smo)]
lines += ["s <- supsmu(x, y)",
          "all(s$x == sort(unique(x)))",
          "max(abs(s$y - ref.cv)) < 1e-10",
          "max(abs(supsmu(x, y, span = 0.3)$y - ref.fixed)) < 1e-10",
          "max(abs(supsmu(x, y, bass = 5)$y - ref.bass)) < 1e-10",
          "max(abs(supsmu(xp, yp, periodic = T)$y - ref.periodic)) < 1e-10"]
open(os.path.join(here, "supsmu.S"), "w").write("\n".join(lines) + "\n")

# ---- bandwidths -------------------------------------------------------------------
xn = np.concatenate([rng.normal(-2, 0.5, 150), rng.normal(2, 1, 100)])
xb = np.concatenate([rng.normal(-2, 0.5, 150), rng.normal(2, 1, 100)])
lines = ["# ucv, bcv and width.SJ on bimodal samples against references over all",
         "# pairs without binning and statsmodels' least-squares cross-validation",
         "# (made by make_scripts.py; do not edit).",
         "xn <- " + s_vec(xn), "xb <- " + s_vec(xb)]
n = len(xn)
hmax = 4 * 1.144 * np.std(xn, ddof=1) * n ** (-0.2)
h_ucv = minimize_scalar(lambda h: ref.ucv(xn, h), bounds=(0.1 * hmax, hmax), method="bounded",
                        options={"xatol": 1e-6}).x
h_sm = KDEMultivariate(data=[xn], var_type="c", bw="cv_ls").bw[0]
lines.append("ref.ucv <- %r" % h_ucv)
lines.append("ref.cv.ls <- %r" % h_sm)
h_bcv = minimize_scalar(lambda h: ref.bcv(xn, h), bounds=(0.1 * hmax, hmax), method="bounded",
                        options={"xatol": 1e-6}).x
lines.append("ref.bcv <- %r" % h_bcv)


def sheather_jones(x):
    n = len(x)
    q75, q25 = np.percentile(x, [75, 25])
    scale = min(np.std(x, ddof=1), (q75 - q25) / 1.349)
    a = 1.24 * scale * n ** (-1 / 7)
    b = 1.23 * scale * n ** (-1 / 9)
    td = -ref.phi6(x, b)
    c1 = 1 / (2 * np.sqrt(np.pi) * n)
    dpi = (c1 / ref.phi4(x, (2.394 / (n * td)) ** (1 / 7))) ** 0.2
    alpha2 = 1.357 * (ref.phi4(x, a) / td) ** (1 / 7)
    hm = 1.144 * np.std(x, ddof=1) * n ** (-0.2)
    ste = brentq(lambda h: (c1 / ref.phi4(x, alpha2 * h ** (5 / 7))) ** 0.2 - h, 0.1 * hm, hm,
                 xtol=1e-10)
    return 4 * ste, 4 * dpi


ste, dpi = sheather_jones(xb)
lines += ["ref.ste <- %r" % ste, "ref.dpi <- %r" % dpi]
lines += ["# the minimisers of the binned criteria (nb = 1000; a flat criterion",
          "# turns the binning error of 1e-3 into a few 1e-3 of its minimiser), and",
          "# the window width four times the kernel's standard deviation",
          "abs(ucv(xn)/ref.ucv - 1) < 5e-3",
          "abs(ucv(xn)/(4 * ref.cv.ls) - 1) < 1e-2",
          "abs(bcv(xn)/ref.bcv - 1) < 5e-3",
          "abs(width.SJ(xb)/ref.ste - 1) < 1e-2",
          "abs(width.SJ(xb, method = \"dpi\")/ref.dpi - 1) < 1e-2"]
open(os.path.join(here, "bandwidths.S"), "w").write("\n".join(lines) + "\n")
print("ucv", 4 * h_sm / h_ucv, "ste", ste, "dpi", dpi)
