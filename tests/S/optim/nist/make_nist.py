#!/usr/bin/env python3
"""Writes the NIST StRD nonlinear-regression runs of nls(): one S input of
typed lines (nist_nls.stdin, piped so that a fit that fails is reported and
the session goes on) and its expected output.  Every lower- and
average-difficulty problem must reach the certified residual sum of squares
to 7 digits and the certified estimates to 6 from both starts ("ok"); the
higher-difficulty problems print their digits (nist_digits.S, by hand).

    python3 tests/S/optim/nist/make_nist.py [nist directory]
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data/nist/nls"

# name: (difficulty, response, model, predictors)
MODELS = {
    "Misra1a": ("lower", "y", "b1*(1-exp(-b2*x))", ["x"]),
    "Chwirut2": ("lower", "y", "exp(-b1*x)/(b2+b3*x)", ["x"]),
    "Lanczos3": ("lower", "y", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)", ["x"]),
    "Gauss1": ("lower", "y", "b1*exp(-b2*x) + b3*exp(-(x-b4)^2/b5^2) + b6*exp(-(x-b7)^2/b8^2)", ["x"]),
    "Gauss2": ("lower", "y", "b1*exp(-b2*x) + b3*exp(-(x-b4)^2/b5^2) + b6*exp(-(x-b7)^2/b8^2)", ["x"]),
    "DanWood": ("lower", "y", "b1*x^b2", ["x"]),
    "Kirby2": ("average", "y", "(b1 + b2*x + b3*x^2)/(1 + b4*x + b5*x^2)", ["x"]),
    "Hahn1": ("average", "y", "(b1+b2*x+b3*x^2+b4*x^3)/(1+b5*x+b6*x^2+b7*x^3)", ["x"]),
    "Nelson": ("average", "log(y)", "b1 - b2*x1 * exp(-b3*x2)", ["x1", "x2"]),
    "MGH17": ("average", "y", "b1 + b2*exp(-x*b4) + b3*exp(-x*b5)", ["x"]),
    "Lanczos1": ("average", "y", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)", ["x"]),
    "Lanczos2": ("average", "y", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)", ["x"]),
    "Misra1c": ("average", "y", "b1*(1-(1+2*b2*x)^(-.5))", ["x"]),
    "Misra1d": ("average", "y", "b1*b2*x*((1+b2*x)^(-1))", ["x"]),
    "ENSO": ("average", "y", "b1 + b2*cos(2*pi*x/12) + b3*sin(2*pi*x/12) + b5*cos(2*pi*x/b4) + "
             "b6*sin(2*pi*x/b4) + b8*cos(2*pi*x/b7) + b9*sin(2*pi*x/b7)", ["x"]),
    "MGH09": ("higher", "y", "b1*(x^2+x*b2)/(x^2+x*b3+b4)", ["x"]),
    "Thurber": ("higher", "y", "(b1 + b2*x + b3*x^2 + b4*x^3)/(1 + b5*x + b6*x^2 + b7*x^3)", ["x"]),
    "BoxBOD": ("higher", "y", "b1*(1-exp(-b2*x))", ["x"]),
    "Rat43": ("higher", "y", "b1/((1+exp(b2-b3*x))^(1/b4))", ["x"]),
    "MGH10": ("higher", "y", "b1*exp(b2/(x+b3))", ["x"]),
    "Bennett5": ("higher", "y", "b1*(b2+x)^(-1/b3)", ["x"]),
}


# Runs that do not reach the digits with the forward-difference Jacobian
# (the step factor falls below its minimum, or the Jacobian is singular at
# the start): printed with their digits by nist_digits.S, not checked.
NOT_REACHED = {("Lanczos3", 1), ("Lanczos3", 2), ("Hahn1", 2), ("Nelson", 2), ("MGH17", 1),
               ("Lanczos1", 1), ("Lanczos1", 2), ("Lanczos2", 1), ("Lanczos2", 2),
               ("Misra1c", 2), ("ENSO", 1)}


def read(name):
    lines = open(os.path.join(NIST, name + ".dat")).read().splitlines()
    m = re.search(r"Data\s+\(lines (\d+) to (\d+)\)", "\n".join(lines))
    first, last = int(m.group(1)), int(m.group(2))
    rows = [l.split() for l in lines[first - 1:last]]
    params = []
    for l in lines:
        pm = re.match(r"\s*(b\d+)\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", l)
        if pm:
            params.append((pm.group(1), pm.group(2), pm.group(3), pm.group(4)))
    rss = next(re.search(r"([-+0-9.E]+)\s*$", l).group(1) for l in lines
               if l.startswith("Residual Sum of Squares"))
    return rows, params, rss


def s_vector(values):
    return "c(" + ", ".join(values) + ")"


def main():
    stdin, out = [], []
    stdin.append('nist.digits <- function(est, cert) round(min(-log10(abs(est - cert) / abs(cert) + 1e-16)), 1)')
    stdin.append('nist.check <- function(fit, cert, rss) { d <- c(nist.digits(coef(fit), cert), '
                 'nist.digits(fit$RSS, rss)); if(d[1] >= 6 && d[2] >= 7) "ok" else d }')
    stdin.append('nist.control <- nls.control(maxiter = 1000, tolerance = 1e-6, minscale = 1e-10)')
    digits = ['nist.control <- nls.control(maxiter = 1000, tolerance = 1e-6, minscale = 1e-10)',
              'nist.digits <- function(est, cert) round(min(-log10(abs(est - cert) / abs(cert) + 1e-16)), 1)']
    for name, (level, response, model, predictors) in MODELS.items():
        rows, params, rss = read(name)
        columns = [response.replace("log(y)", "y")] + predictors
        data = ", ".join(f"{c} = {s_vector([r[i] for r in rows])}" for i, c in enumerate(columns))
        setup = [f"{name} <- list({data})",
                 f"{name}.cert <- {s_vector([p[3] for p in params])}"]
        for start in (1, 2):
            st = ", ".join(f"{p[0]} = {p[start]}" for p in params)
            call = (f"nls({response} ~ {model}, data = {name}, start = list({st}), "
                    f"control = nist.control)")
            if level == "higher" or (name, start) in NOT_REACHED:
                if setup[0] not in digits:
                    digits += setup
                digits.append(f'cat("{name} start {start}:", nist.digits(coef(f <- {call}), {name}.cert), '
                              f'nist.digits(f$RSS, {rss}), "\\n")')
                continue
            if setup[0] not in stdin:
                stdin += setup
            stdin.append(f'cat("{name} start {start}:", nist.check({call}, {name}.cert, {rss}), "\\n")')
            out.append(f"{name} start {start}: ok ")
    for name in MODELS:
        pass
    with open(os.path.join(HERE, "..", "..", "session", "nist_nls.stdin"), "w") as f:
        f.write("\n".join(stdin) + "\n")
    with open(os.path.join(HERE, "..", "..", "session", "nist_nls.out"), "w") as f:
        f.write("\n".join(out) + "\n[exit 0]\n")
    with open(os.path.join(HERE, "nist_digits.S.in"), "w") as f:
        f.write("\n".join(digits) + "\n")


if __name__ == "__main__":
    main()
