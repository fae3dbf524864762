#!/usr/bin/env python3
# Writes ../dosing.S: the one-compartment dosing models against their
# closed forms by superposition of doses (numpy), to 1e-13 relative: bolus
# doses with first-order elimination, first-order absorption with single
# doses, a steady-state dose, and equal absorption and elimination rates
# (the limit D ka t exp(-ke t) / V).
# Run from this folder with /usr/bin/python3: python3 gen_dosing.py
import os

import numpy as np

NA = float("nan")
# Two subjects: doses (dose, time) then observations.
first = [  # subject, time, dose, V, Cl
    (1, 0.0, 100.0, 10.0, 2.0), (1, 5.0, NA, 10.0, 2.0), (1, 6.0, 50.0, 10.0, 2.0),
    (1, 7.5, NA, 10.0, 2.0), (1, 12.0, NA, 10.0, 2.0),
    (2, 0.0, 80.0, 12.0, 1.5), (2, 3.0, NA, 12.0, 1.5), (2, 24.0, NA, 12.0, 1.5)]


def first_closed(rows):
    out, doses, prev = [], [], None
    for s, t, d, V, Cl in rows:
        if s != prev:
            doses = []
        prev = s
        if not np.isnan(d):
            doses.append((t, d))
            out.append(0.0)
        else:
            out.append(sum(np.exp(-Cl * (t - tk) / V) * dk / V for tk, dk in doses))
    return out


def open_single(t, D, V, ka, ke):
    if ka == ke:
        return D * ka * t * np.exp(-ke * t) / V
    return D * ka / (V * (ka - ke)) * (np.exp(-ke * t) - np.exp(-ka * t))


def open_steady(t, D, tau, V, ka, ke):
    return D * ka / (V * (ka - ke)) * (np.exp(-ke * t) / (1 - np.exp(-ke * tau))
                                        - np.exp(-ka * t) / (1 - np.exp(-ka * tau)))


# subject, time, conc, dose, tau, V, ka, ke
opn = [(1, 0.0, NA, 320.0, NA, 30.0, 1.6, 0.09), (1, 1.0, 5.0, NA, NA, 30.0, 1.6, 0.09),
       (1, 4.0, 5.0, NA, NA, 30.0, 1.6, 0.09), (1, 12.0, NA, 320.0, NA, 30.0, 1.6, 0.09),
       (1, 14.0, 5.0, NA, NA, 30.0, 1.6, 0.09), (1, 15.0, NA, NA, NA, 30.0, 1.6, 0.09),
       (2, 0.0, NA, 100.0, 12.0, 20.0, 1.2, 0.2), (2, 2.0, 1.0, NA, NA, 20.0, 1.2, 0.2),
       (2, 9.0, 1.0, NA, NA, 20.0, 1.2, 0.2),
       (3, 0.0, NA, 50.0, NA, 10.0, 0.3, 0.3), (3, 2.5, 1.0, NA, NA, 10.0, 0.3, 0.3),
       (3, 5.0, NA, 50.0, NA, 10.0, 0.3, 0.3), (3, 8.0, 1.0, NA, NA, 10.0, 0.3, 0.3)]
want_open = []
for s, t, c, d, tau, V, ka, ke in opn:
    if not np.isnan(d) or np.isnan(c):
        want_open.append(0.0)
    elif s == 1:
        want_open.append(open_single(t, 320, V, ka, ke) + (open_single(t - 12, 320, V, ka, ke) if t > 12 else 0))
    elif s == 2:
        want_open.append(open_steady(t, 100, 12, V, ka, ke))
    else:
        want_open.append(open_single(t, 50, V, ka, ke) + (open_single(t - 5, 50, V, ka, ke) if t > 5 else 0))


def col(rows, j):
    return "c(" + ", ".join("NA" if np.isnan(r[j]) else repr(float(r[j])) for r in rows) + ")"


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in v) + ")"


out = ["# The dosing models against their closed forms; written by golden/gen_dosing.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))"]
names = ["Subject", "time", "dose", "V", "Cl"]
out.append("f <- data.frame(%s)" % ", ".join("%s = %s" % (nm, col(first, j)) for j, nm in enumerate(names)))
out.append("p <- one.comp.first(f$Subject, f$time, f$dose, f$V, f$Cl)")
out.append("c(first = near(p, %s, 1e-13), bolus = near(p[2], 10 * exp(-1), 1e-15))" % vec(first_closed(first)))
names = ["Subject", "time", "conc", "dose", "tau", "V", "ka", "ke"]
out.append("o <- data.frame(%s)" % ", ".join("%s = %s" % (nm, col(opn, j)) for j, nm in enumerate(names)))
out.append("p <- one.comp.open(o$Subject, o$time, o$conc, o$dose, o$tau, o$V, o$ka, o$ke)")
out.append("c(open = near(p, %s, 1e-13), finite = all(is.finite(p)))" % vec(want_open))
out.append("r <- try(one.comp.first(c(1, 1), c(0, 1), c(NA, 5), 10, 2))")
out.append("r <- try(one.comp.open(1, 0, NA, 100, NA, 10, \"a\", 0.1))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "dosing.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
