#!/usr/bin/env python3
"""Writes the NIST StRD nonlinear-regression runs: one S input of typed
lines (nist_nls.stdin, piped so that a fit that fails is reported and the
session goes on) and its expected output.  Each problem is fitted from
both starts by nls() with the difference Jacobian, by nls() with the
model's derivatives, by the partially linear method with differences and
(some) with its columns' derivatives, and (some) by ms() on
the sum of squares; a run is "ok" when it reaches the certified residual
sum of squares to 8 digits and the certified estimates to 6.  The runs
that do not are printed with their digits by nist_digits.S.in (by hand);
--survey writes every run with its digits.

    /usr/bin/python3 tests/S/numerical/optimisation/nist/make_nist.py [--survey out.S]   (NIST_NLS: the data)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.environ.get("NIST_NLS", os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../data/nist/nls"))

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
    # Problems whose data are not in the shared set: fitted where their
    # .dat files are present.
    "Chwirut1": ("lower", "y", "exp(-b1*x)/(b2+b3*x)", ["x"]),
    "Misra1b": ("lower", "y", "b1*(1-(1+b2*x/2)^(-2))", ["x"]),
    "Gauss3": ("average", "y", "b1*exp(-b2*x) + b3*exp(-(x-b4)^2/b5^2) + b6*exp(-(x-b7)^2/b8^2)",
               ["x"]),
    "Roszman1": ("average", "y", "b1 - b2*x - atan(b3/(x-b4))/pi", ["x"]),
    "Rat42": ("higher", "y", "b1/(1+exp(b2-b3*x))", ["x"]),
    "Eckerle4": ("higher", "y", "(b1/b2)*exp(-0.5*((x-b3)/b2)^2)", ["x"]),
}


def available(name):
    return os.path.exists(os.path.join(NIST, name + ".dat"))


# The derivatives of each model's fitted values by its parameters, for the
# runs with a supplied "gradient" (checked against central differences at
# the certified values when this script runs).
_LANCZOS = ["exp(-b2*x)", "-b1*x*exp(-b2*x)", "exp(-b4*x)", "-b3*x*exp(-b4*x)", "exp(-b6*x)",
            "-b5*x*exp(-b6*x)"]
_GAUSS = ["exp(-b2*x)", "-b1*x*exp(-b2*x)", "exp(-(x-b4)^2/b5^2)",
          "2*b3*(x-b4)/b5^2*exp(-(x-b4)^2/b5^2)", "2*b3*(x-b4)^2/b5^3*exp(-(x-b4)^2/b5^2)",
          "exp(-(x-b7)^2/b8^2)", "2*b6*(x-b7)/b8^2*exp(-(x-b7)^2/b8^2)",
          "2*b6*(x-b7)^2/b8^3*exp(-(x-b7)^2/b8^2)"]
_RAT3 = ["1/(1+b5*x+b6*x^2+b7*x^3)", "x/(1+b5*x+b6*x^2+b7*x^3)", "x^2/(1+b5*x+b6*x^2+b7*x^3)",
         "x^3/(1+b5*x+b6*x^2+b7*x^3)"] + [
    f"-x^{k}*(b1+b2*x+b3*x^2+b4*x^3)/(1+b5*x+b6*x^2+b7*x^3)^2" for k in (1, 2, 3)]
_EXP1 = ["1-exp(-b2*x)", "b1*x*exp(-b2*x)"]
GRADIENTS = {
    "Misra1a": _EXP1,
    "Chwirut2": ["-x*exp(-b1*x)/(b2+b3*x)", "-exp(-b1*x)/(b2+b3*x)^2", "-x*exp(-b1*x)/(b2+b3*x)^2"],
    "Lanczos3": _LANCZOS,
    "Gauss1": _GAUSS,
    "Gauss2": _GAUSS,
    "DanWood": ["x^b2", "b1*x^b2*log(x)"],
    "Kirby2": ["1/(1+b4*x+b5*x^2)", "x/(1+b4*x+b5*x^2)", "x^2/(1+b4*x+b5*x^2)",
               "-x*(b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)^2", "-x^2*(b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)^2"],
    "Hahn1": _RAT3,
    "Nelson": ["1+0*x1", "-x1*exp(-b3*x2)", "b2*x1*x2*exp(-b3*x2)"],
    "MGH17": ["1+0*x", "exp(-x*b4)", "exp(-x*b5)", "-b2*x*exp(-x*b4)", "-b3*x*exp(-x*b5)"],
    "Lanczos1": _LANCZOS,
    "Lanczos2": _LANCZOS,
    "Misra1c": ["1-(1+2*b2*x)^(-.5)", "b1*x*(1+2*b2*x)^(-1.5)"],
    "Misra1d": ["b2*x/(1+b2*x)", "b1*x/(1+b2*x)^2"],
    "ENSO": ["1+0*x", "cos(2*pi*x/12)", "sin(2*pi*x/12)",
             "(b5*sin(2*pi*x/b4)-b6*cos(2*pi*x/b4))*2*pi*x/b4^2", "cos(2*pi*x/b4)",
             "sin(2*pi*x/b4)", "(b8*sin(2*pi*x/b7)-b9*cos(2*pi*x/b7))*2*pi*x/b7^2",
             "cos(2*pi*x/b7)", "sin(2*pi*x/b7)"],
    "MGH09": ["(x^2+x*b2)/(x^2+x*b3+b4)", "b1*x/(x^2+x*b3+b4)",
              "-b1*x*(x^2+x*b2)/(x^2+x*b3+b4)^2", "-b1*(x^2+x*b2)/(x^2+x*b3+b4)^2"],
    "Thurber": _RAT3,
    "BoxBOD": _EXP1,
    "Rat43": ["(1+exp(b2-b3*x))^(-1/b4)", "-b1/b4*exp(b2-b3*x)*(1+exp(b2-b3*x))^(-1/b4-1)",
              "b1/b4*x*exp(b2-b3*x)*(1+exp(b2-b3*x))^(-1/b4-1)",
              "b1*(1+exp(b2-b3*x))^(-1/b4)*log(1+exp(b2-b3*x))/b4^2"],
    "MGH10": ["exp(b2/(x+b3))", "b1*exp(b2/(x+b3))/(x+b3)", "-b1*b2*exp(b2/(x+b3))/(x+b3)^2"],
    "Bennett5": ["(b2+x)^(-1/b3)", "-b1/b3*(b2+x)^(-1/b3-1)", "b1*(b2+x)^(-1/b3)*log(b2+x)/b3^2"],
    "Chwirut1": ["-x*exp(-b1*x)/(b2+b3*x)", "-exp(-b1*x)/(b2+b3*x)^2", "-x*exp(-b1*x)/(b2+b3*x)^2"],
    "Misra1b": ["1-(1+b2*x/2)^(-2)", "b1*x*(1+b2*x/2)^(-3)"],
    "Gauss3": _GAUSS,
    "Roszman1": ["1+0*x", "-x", "-(x-b4)/(pi*((x-b4)^2+b3^2))", "-b3/(pi*((x-b4)^2+b3^2))"],
    "Rat42": ["1/(1+exp(b2-b3*x))", "-b1*exp(b2-b3*x)/(1+exp(b2-b3*x))^2",
              "b1*x*exp(b2-b3*x)/(1+exp(b2-b3*x))^2"],
    "Eckerle4": ["exp(-0.5*((x-b3)/b2)^2)/b2", "b1*exp(-0.5*((x-b3)/b2)^2)/b2^2*((x-b3)^2/b2^2-1)",
                 "b1/b2*exp(-0.5*((x-b3)/b2)^2)*(x-b3)/b2^2"],
}


# The partially linear forms: the columns whose coefficients enter
# linearly, the nonlinear parameters, and the linear ones in column order.
_LANCZOS_PL = ("cbind(exp(-b2*x), exp(-b4*x), exp(-b6*x))", ["b2", "b4", "b6"], ["b1", "b3", "b5"])
_GAUSS_PL = ("cbind(exp(-b2*x), exp(-(x-b4)^2/b5^2), exp(-(x-b7)^2/b8^2))",
             ["b2", "b4", "b5", "b7", "b8"], ["b1", "b3", "b6"])
_RAT3_PL = ("cbind(1, x, x^2, x^3)/(1+b5*x+b6*x^2+b7*x^3)", ["b5", "b6", "b7"],
            ["b1", "b2", "b3", "b4"])
_EXP1_PL = ("cbind(1-exp(-b2*x))", ["b2"], ["b1"])
PLINEAR = {
    "Misra1a": _EXP1_PL,
    "Lanczos3": _LANCZOS_PL,
    "Gauss1": _GAUSS_PL,
    "Gauss2": _GAUSS_PL,
    "DanWood": ("cbind(x^b2)", ["b2"], ["b1"]),
    "Kirby2": ("cbind(1, x, x^2)/(1+b4*x+b5*x^2)", ["b4", "b5"], ["b1", "b2", "b3"]),
    "Hahn1": _RAT3_PL,
    "Nelson": ("cbind(1, -x1*exp(-b3*x2))", ["b3"], ["b1", "b2"]),
    "MGH17": ("cbind(1, exp(-x*b4), exp(-x*b5))", ["b4", "b5"], ["b1", "b2", "b3"]),
    "Lanczos1": _LANCZOS_PL,
    "Lanczos2": _LANCZOS_PL,
    "Misra1c": ("cbind(1-(1+2*b2*x)^(-.5))", ["b2"], ["b1"]),
    "Misra1d": ("cbind(b2*x*((1+b2*x)^(-1)))", ["b2"], ["b1"]),
    "ENSO": ("cbind(1, cos(2*pi*x/12), sin(2*pi*x/12), cos(2*pi*x/b4), sin(2*pi*x/b4), "
             "cos(2*pi*x/b7), sin(2*pi*x/b7))", ["b4", "b7"],
             ["b1", "b2", "b3", "b5", "b6", "b8", "b9"]),
    "MGH09": ("cbind((x^2+x*b2)/(x^2+x*b3+b4))", ["b2", "b3", "b4"], ["b1"]),
    "Thurber": _RAT3_PL,
    "BoxBOD": _EXP1_PL,
    "Rat43": ("cbind((1+exp(b2-b3*x))^(-1/b4))", ["b2", "b3", "b4"], ["b1"]),
    "MGH10": ("cbind(exp(b2/(x+b3)))", ["b2", "b3"], ["b1"]),
    "Bennett5": ("cbind((b2+x)^(-1/b3))", ["b2", "b3"], ["b1"]),
}


# The derivatives of the partially linear columns: for each nonlinear
# parameter, the derivative of every column ("0" where it does not move).
def _columns_over(denominator, powers, nonlinear):
    return [[f"-x^{k}*x^{m}/({denominator})^2" for k in powers] for m in nonlinear]


_LANCZOS_PLG = [["-x*exp(-b2*x)", "0", "0"], ["0", "-x*exp(-b4*x)", "0"],
                ["0", "0", "-x*exp(-b6*x)"]]
_RAT3_PLG = _columns_over("1+b5*x+b6*x^2+b7*x^3", (0, 1, 2, 3), (1, 2, 3))
PLINEAR_GRADIENTS = {
    "Misra1a": [["x*exp(-b2*x)"]],
    "BoxBOD": [["x*exp(-b2*x)"]],
    "Lanczos1": _LANCZOS_PLG,
    "Lanczos2": _LANCZOS_PLG,
    "Lanczos3": _LANCZOS_PLG,
    "Kirby2": _columns_over("1+b4*x+b5*x^2", (0, 1, 2), (1, 2)),
    "Hahn1": _RAT3_PLG,
    "Thurber": _RAT3_PLG,
    "Misra1c": [["x*(1+2*b2*x)^(-1.5)"]],
    "MGH10": [["exp(b2/(x+b3))/(x+b3)"], ["-b2*exp(b2/(x+b3))/(x+b3)^2"]],
    "Bennett5": [["-1/b3*(b2+x)^(-1/b3-1)"], ["(b2+x)^(-1/b3)*log(b2+x)/b3^2"]],
}


def with_column_gradient(name):
    """The partially linear columns with their derivatives, an n by L by p
    "gradient" array."""
    columns, nonlinear, linear = PLINEAR[name]
    x = MODELS[name][3][0]
    d = [e if e != "0" else f"0*{x}" for per in PLINEAR_GRADIENTS[name] for e in per]
    return (f"structure({columns}, gradient = array(c({', '.join(d)}), "
            f"c(length({x}), {len(linear)}, {len(nonlinear)})))")


def with_gradient(name, model):
    """The model with its derivatives as the "gradient" attribute."""
    return f"structure({model}, gradient = cbind({', '.join(GRADIENTS[name])}))"


class _Columns(list):
    """cbind() for the check: a list of columns that divides column-wise."""
    def __init__(self, *columns):
        super().__init__(columns)

    def __truediv__(self, d):
        return _Columns(*[c / d for c in self])


def check_gradients():
    """Each supplied derivative against central differences of the model."""
    import numpy as np
    base = {"exp": np.exp, "cos": np.cos, "sin": np.sin, "log": np.log, "atan": np.arctan,
            "pi": np.pi}
    for name, (_, _, model, predictors) in MODELS.items():
        if not available(name):
            continue
        rows, params, _ = read(name)
        data = np.array([[float(v) for v in r] for r in rows])
        ns = dict(base, **{c: data[:, i + 1] for i, c in enumerate(predictors)})
        cert = {p[0]: float(p[3]) for p in params}
        f = lambda b: eval(model.replace("^", "**"), dict(ns, **b))
        for k, (p, d) in enumerate(zip(cert, GRADIENTS[name])):
            h = 1e-6 * abs(cert[p])
            up, down = dict(cert), dict(cert)
            up[p] += h
            down[p] -= h
            numeric = (f(up) - f(down)) / (2 * h)
            exact = eval(d.replace("^", "**"), dict(ns, **cert)) + 0 * numeric
            scale = np.max(np.abs(exact)) + 1e-300
            assert np.max(np.abs(numeric - exact)) < 1e-5 * scale, (name, p)
        if name not in PLINEAR_GRADIENTS:
            continue
        columns, nonlinear, linear = PLINEAR[name]
        cols = columns.replace("^", "**")
        for k, p in enumerate(nonlinear):
            for j in range(len(linear)):
                def column(b, j=j):
                    return eval(cols, dict(ns, **b, cbind=_Columns))[j] + 0 * data[:, 0]

                h = 1e-6 * abs(cert[p])
                up, down = dict(cert), dict(cert)
                up[p] += h
                down[p] -= h
                numeric = (column(up) - column(down)) / (2 * h)
                exact = eval(PLINEAR_GRADIENTS[name][k][j].replace("^", "**"), dict(ns, **cert)) + 0 * numeric
                scale = np.max(np.abs(exact)) + np.max(np.abs(numeric)) + 1e-300
                assert np.max(np.abs(numeric - exact)) < 1e-5 * scale, (name, p, j)


# Runs that do not reach the digits, printed with their digits by
# nist_digits.S.in, not checked.  At the tolerance 1e-6 the last increment
# is left unapplied, which costs ENSO and Nelson their sixth digit; the
# forward differences stall the step halving (Lanczos2, Lanczos3, Bennett5)
# or cost digits; Lanczos1's residuals are at the rounding level of its
# values, so its sum of squares holds about three digits (tests/S/nist
# checks the rest at a tighter tolerance); MGH17 start 1 and MGH10 start 1
# (but for the partially linear forms) have a singular Jacobian at the
# start; MGH09, Rat43 and BoxBOD start 1 lead the iterations elsewhere.
NOT_REACHED = {
    ("Lanczos3", 1, "differences"), ("Lanczos3", 2, "differences"), ("Nelson", 2, "differences"),
    ("MGH17", 1, "differences"), ("MGH17", 1, "gradient"), ("MGH17", 1, "plinear"),
    ("Lanczos1", 1, "differences"), ("Lanczos1", 2, "differences"), ("Lanczos1", 1, "gradient"),
    ("Lanczos1", 2, "gradient"), ("Lanczos1", 1, "plinear"), ("Lanczos1", 2, "plinear"),
    ("Lanczos1", 1, "plinear.gradient"), ("Lanczos1", 2, "plinear.gradient"),
    ("Lanczos2", 1, "differences"), ("Lanczos2", 2, "differences"),
    ("ENSO", 1, "differences"), ("ENSO", 1, "gradient"), ("ENSO", 2, "gradient"),
    ("MGH09", 1, "differences"), ("MGH09", 1, "gradient"), ("MGH09", 1, "plinear"),
    ("MGH09", 1, "ms"), ("BoxBOD", 1, "ms"), ("Rat43", 1, "differences"), ("Rat43", 1, "gradient"),
    ("Rat43", 1, "ms"), ("MGH10", 1, "differences"), ("MGH10", 1, "gradient"),
    ("Bennett5", 1, "differences"), ("Bennett5", 2, "differences"),
}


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


# Ways of fitting: nls() with the difference Jacobian, nls() with the
# model's "gradient", and ms() on the sum of squares with its gradient.
VARIANTS = ("differences", "gradient", "plinear", "plinear.gradient", "ms")

# The problems fitted through ms() as well.
MS_PROBLEMS = ("Misra1a", "Chwirut2", "DanWood", "Misra1d", "BoxBOD", "MGH09", "Rat43")


def fit_call(name, start, variant, params):
    level, response, model, predictors = MODELS[name]
    st = ", ".join(f"{p[0]} = {p[start]}" for p in params)
    if variant == "differences":
        return f"nls({response} ~ {model}, data = {name}, start = list({st}), control = nist.control)"
    if variant.startswith("plinear"):
        columns, nonlinear, _ = PLINEAR[name]
        if variant == "plinear.gradient":
            columns = with_column_gradient(name)
        st = ", ".join(f"{p[0]} = {p[start]}" for p in params if p[0] in nonlinear)
        return (f"nls({response} ~ {columns}, data = {name}, start = list({st}), "
                f"algorithm = \"plinear\", control = nist.control)")
    if variant == "gradient":
        return (f"nls({response} ~ {with_gradient(name, model)}, data = {name}, "
                f"start = list({st}), control = nist.control)")
    r = f"({response} - ({model}))"
    return (f"ms(~ structure({r}^2, gradient = -2 * {r} * cbind({', '.join(GRADIENTS[name])})), "
            f"data = {name}, start = list({st}), control = nist.ms.control)")


PRELUDE = [
    'nist.control <- nls.control(maxiter = 1000, tolerance = 1e-6, minscale = 1e-10)',
    'nist.ms.control <- list(maxiter = 1000, eval.max = 2000)',
    'nist.digits <- function(est, cert) round(min(-log10(abs(est - cert) / abs(cert) + 1e-16)), 1)',
    # The digits of the estimates and of the residual sum of squares, or
    # how the fit failed.
    'nist.report <- function(f, cert, rss) { if(inherits(f, "Error")) return(paste("failed:", '
    'f$message)); v <- if(inherits(f, "ms")) f$value else f$RSS; '
    'd <- c(nist.digits(coef(f), cert), nist.digits(v, rss)); '
    'if(inherits(f, "ms")) d <- c(d, paste("code", f$flags)); d }',
    'nist.check <- function(f, cert, rss) { d <- nist.report(f, cert, rss); '
    'if(length(d) > 1 && as.numeric(d[1]) >= 6 && as.numeric(d[2]) >= 8) "ok" else d }',
]


def runs():
    """Every (problem, start, variant) with its set-up lines and call."""
    for name in filter(available, MODELS):
        level, response, model, predictors = MODELS[name]
        rows, params, rss = read(name)
        columns = [response.replace("log(y)", "y")] + predictors
        data = ", ".join(f"{c} = {s_vector([r[i] for r in rows])}" for i, c in enumerate(columns))
        setup = [f"{name} <- list({data})", f"{name}.cert <- {s_vector([p[3] for p in params])}"]
        if name in PLINEAR:
            order = PLINEAR[name][1] + PLINEAR[name][2]
            cert = {p[0]: p[3] for p in params}
            setup.append(f"{name}.plcert <- {s_vector([cert[b] for b in order])}")
        for variant in VARIANTS:
            if variant == "ms" and name not in MS_PROBLEMS or variant == "plinear" and name not in PLINEAR or \
                    variant == "plinear.gradient" and name not in PLINEAR_GRADIENTS:
                continue
            cert = f"{name}.plcert" if variant.startswith("plinear") else f"{name}.cert"
            for start in (1, 2):
                yield name, start, variant, setup, fit_call(name, start, variant, params), rss, cert


def survey(path):
    """An S script printing the digits of every run (for the tables)."""
    lines = list(PRELUDE)
    for name, start, variant, setup, call, rss, cert in runs():
        lines += [l for l in setup if l not in lines]
        lines.append(f'cat("{name} start {start} {variant}:", nist.report(try({call}, silent = T), '
                     f'{cert}, {rss}), "\\n")')
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    stdin, out, digits = list(PRELUDE), [], list(PRELUDE)
    for name, start, variant, setup, call, rss, cert in runs():
        label = f"{name} start {start} {variant}"
        if (name, start, variant) in NOT_REACHED:
            digits += [l for l in setup if l not in digits]
            digits.append(f'cat("{label}:", nist.report(try({call}, silent = T), {cert}, '
                          f'{rss}), "\\n")')
            continue
        stdin += [l for l in setup if l not in stdin]
        stdin.append(f'cat("{label}:", nist.check({call}, {cert}, {rss}), "\\n")')
        out.append(f"{label}: ok ")
    with open(os.path.join(HERE, "..", "..", "session", "nist_nls.stdin"), "w") as f:
        f.write("\n".join(stdin) + "\n")
    with open(os.path.join(HERE, "..", "..", "session", "nist_nls.out"), "w") as f:
        f.write("\n".join(out) + "\n[exit 0]\n")
    with open(os.path.join(HERE, "nist_digits.S.in"), "w") as f:
        f.write("\n".join(digits) + "\n")


if __name__ == "__main__":
    check_gradients()
    if len(sys.argv) > 1 and sys.argv[1] == "--survey":
        survey(sys.argv[2])
    else:
        main()
