#!/usr/bin/env python3
# Writes ../nist_anova.S: the NIST StRD one-way analysis of variance sets
# (data from the .dat files, periodic runs written with rep, certified values copied)
# through aov, each giving the fewest correct digits over the between and
# within sums of squares and mean squares, F and R-squared.
# SmLs07-09 (responses near 1e12 differing by tenths) cannot reach more
# digits in double precision: the responses themselves round to steps of
# 1.2e-4, and the sums of squares of the rounded data, computed exactly,
# agree with the certified ones to 4.03, 3.92 and 3.91 digits.
# Run from this folder: python3 gen_nist_anova.py
import os, re

NIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../data/nist/anova")
SETS = ["SiRstv", "SmLs01", "SmLs02", "SmLs03", "AtmWtAg", "SmLs04", "SmLs05", "SmLs06",
        "SmLs07", "SmLs08", "SmLs09"]

# Each group's values after its first repeat with a short period in the
# large sets: written as c(first, rep(period, length = n - 1)).
def group_code(values):
    head, tail = values[0], values[1:]
    for p in range(1, 5):
        if len(tail) > 2 * p and all(tail[i] == tail[i % p] for i in range(len(tail))):
            return "c(%s, rep(c(%s), length = %d))" % (head, ", ".join(tail[:p]), len(tail))
    return "c(%s)" % ", ".join(values)

def runs(values):
    vals, lens = [], []
    for v in values:
        if vals and vals[-1] == v:
            lens[-1] += 1
        else:
            vals.append(v); lens.append(1)
    return vals, lens

out = ["# The NIST StRD one-way analysis of variance sets through aov: the fewest",
       "# correct digits (capped at 15) over the between and within sums of",
       "# squares and mean squares, F and R-squared.  Written by",
       "# golden/gen_nist_anova.py from the certified values.",
       "lre <- function(est, cert) min(15, -log10(pmax(abs(est - cert) / abs(cert), 1e-300)))",
       "digits <- function(y, g, cert) {",
       "\tt <- summary(aov(y ~ g))",
       "\tss <- t[[\"Sum of Sq\"]]",
       "\tms <- t[[\"Mean Sq\"]]",
       "\tfloor(min(lre(ss[1], cert[1]), lre(ss[2], cert[2]), lre(ms[1], cert[3]),",
       "\t\tlre(ms[2], cert[4]), lre(t[[\"F Value\"]][1], cert[5]), lre(ss[1] / sum(ss), cert[6])))",
       "}"]
for name in SETS:
    lines = open(os.path.join(NIST, name + ".dat")).read().splitlines()
    m = re.search(r"Data\s+\(lines (\d+) to (\d+)\)", "\n".join(lines[:10]))
    first, last = int(m.group(1)), int(m.group(2))
    rows = [l.split() for l in lines[first - 1:last] if l.strip()]
    text = "\n".join(lines[:first - 1])
    b = re.search(r"Between \S+\s+\d+\s+(\S+)\s+(\S+)\s+(\S+)", text)
    w = re.search(r"Within \S+\s+\d+\s+(\S+)\s+(\S+)", text)
    r2 = re.search(r"R-Squared\s+(\S+)", text).group(1)
    cert = [b.group(1), w.group(1), b.group(2), w.group(2), b.group(3), r2]
    gv, gl = runs([r[0] for r in rows])
    groups = {}
    for r in rows:
        groups.setdefault(r[0], []).append(r[1])
    out.append("y <- c(%s)" % ", ".join(group_code(groups[k]) for k in gv))
    out.append("g <- factor(rep(c(%s), c(%s)))" % (", ".join(gv), ", ".join(map(str, gl))))
    out.append("n.%s <- digits(y, g, c(%s))" % (name, ", ".join(cert)))
out.append("c(SiRstv = n.SiRstv, SmLs01 = n.SmLs01, SmLs02 = n.SmLs02, SmLs03 = n.SmLs03,")
out.append("\tAtmWtAg = n.AtmWtAg, SmLs04 = n.SmLs04, SmLs05 = n.SmLs05, SmLs06 = n.SmLs06) >= 9")
out.append("c(SmLs07 = n.SmLs07, SmLs08 = n.SmLs08, SmLs09 = n.SmLs09)")
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nist_anova.S"), "w").write(
    "\n".join(out) + "\n")
