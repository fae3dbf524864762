#!/usr/bin/env python3
# Writes ../nist_lls.S: the NIST StRD linear least-squares sets (data and
# certified values copied from the .dat files) fitted by lm, each printing
# the fewest correct digits (log relative error, capped) over the
# coefficients, their standard errors, the residual standard deviation and
# R-squared.  Run from this folder: python3 gen_nist_lls.py
import re, os

NIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../data/nist/lls")
MODELS = {
    "Norris": "y ~ x", "Pontius": "y ~ x + I(x^2)", "NoInt1": "y ~ x - 1",
    "Longley": "y ~ x1 + x2 + x3 + x4 + x5 + x6",
    "Filip": "y ~ " + " + ".join(["x"] + ["I(x^%d)" % k for k in range(2, 11)]),
}
for w in ("Wampler1", "Wampler2", "Wampler4", "Wampler5"):
    MODELS[w] = "y ~ " + " + ".join(["x"] + ["I(x^%d)" % k for k in range(2, 6)])
ORDER = ["Norris", "Pontius", "NoInt1", "Longley", "Wampler1", "Wampler2", "Wampler4",
         "Wampler5", "Filip"]

def num(s):
    return repr(float(s))

def read(name):
    lines = open(os.path.join(NIST, name + ".dat")).read().splitlines()
    m = re.search(r"Data\s+\(lines (\d+) to (\d+)\)", "\n".join(lines[:10]))
    first, last = int(m.group(1)), int(m.group(2))
    cols = lines[first - 2].split()[1:]
    rows = [l.split() for l in lines[first - 1:last]]
    est, se = [], []
    for l in lines[:first]:
        b = re.match(r"\s*B\d+\s+(\S+)\s+(\S+)\s*$", l)
        if b:
            est.append(b.group(1)); se.append(b.group(2))
    text = "\n".join(lines[:first])
    sd = re.search(r"Standard Deviation[ \t]+(\S+)", text).group(1)
    r2 = re.search(r"R-Squared[ \t]+(\S+)", text).group(1)
    return cols, rows, est, se, sd, r2

out = ["# The NIST StRD linear least-squares sets through lm: for each, the fewest",
       "# correct digits over the coefficients, their standard errors, the residual",
       "# standard deviation and R-squared (15 means exact to double precision;",
       "# NA, a design found singular).",
       "# Written by golden/gen_nist_lls.py from the certified values.",
       "lre <- function(est, cert) {",
       "\te <- abs(est - cert)",
       "\tr <- ifelse(cert == 0, e, e / abs(cert))",
       "\tmin(15, -log10(pmax(r, 1e-300)))",
       "}",
       "digits <- function(fit, b, se, sd, r2) {",
       "\tif(fit$rank < length(coef(fit))) return(NA)",
       "\ts <- summary(fit)",
       "\tfloor(min(lre(coef(fit), b), lre(s$coefficients[, 2], se), lre(s$sigma, sd),",
       "\t\tlre(s$r.squared, r2)))",
       "}"]
for name in ORDER:
    cols, rows, est, se, sd, r2 = read(name)
    cells = []
    for j, c in enumerate(cols):
        cells.append("%s = c(%s)" % (c, ", ".join(num(r[j]) for r in rows)))
    out.append("d <- data.frame(%s)" % ", ".join(cells))
    # Filip is singular at the default tolerance of the decomposition.
    tol = ", tol = 1e-10" if name == "Filip" else ""
    out.append("fit <- lm(%s, data = d%s)" % (MODELS[name], tol))
    out.append("n.%s <- digits(fit, c(%s), c(%s), %s, %s)" % (
        name, ", ".join(num(v) for v in est), ", ".join(num(v) for v in se), num(sd), num(r2)))
# Nine digits are asked of all but the hardest three, whose figures are shown.
out.append("c(Norris = n.Norris, Pontius = n.Pontius, NoInt1 = n.NoInt1, Longley = n.Longley,")
out.append("\tWampler1 = n.Wampler1, Wampler2 = n.Wampler2) >= 9")
out.append("c(Wampler4 = n.Wampler4, Wampler5 = n.Wampler5, Filip = n.Filip)")
# At the default tolerance Filip's design is found singular: one NA.
out.append("sum(is.na(coef(lm(%s, data = d))))" % MODELS["Filip"])
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nist_lls.S"), "w").write(
    "\n".join(out) + "\n")
