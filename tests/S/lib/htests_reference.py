#!/usr/bin/python3
"""Reference values for tests/S/lib/htests.S: prints the block of check()
calls between the "generated" markers of that script.  Values come from
scipy.stats and statsmodels; where those define a test differently from the
classical one (noted at each case) the classical value is computed here
explicitly from scipy's distributions.  Each row holds, in order, the
statistic, the parameters, the p-value, the interval and the estimates."""

import itertools
import math

import numpy as np
from scipy import stats
from statsmodels.stats.contingency_tables import SquareTable, StratifiedTable, mcnemar
from statsmodels.stats.proportion import proportion_confint, proportions_chisquare

# The data, as written in the S script.
x1 = [1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30]
y1 = [0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29]
a = [5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3, 6.1]          # a NA in the S data
b = [4.8, 5.0, 5.2, 4.6, 5.1, 4.9, 5.0]
i1 = [3, 5, 2, 8, 6, 4, 7, 9, 1, 10]
i2 = [2, 4, 3, 6, 5, 9, 7, 10, 8, 1]
u = [(k * 37) % 61 for k in range(1, 61)]
v = [(k * 11) % 61 + k / 4 for k in range(1, 61)]
w = [(k * 7919) % 10007 for k in range(1, 200001)]

rows = []


def row(label, call, *values):
    flat = []
    for value in values:
        flat.extend(np.atleast_1d(np.asarray(value, dtype=float)).tolist())
    rows.append((label, call, flat))


def interval(lo, hi, alternative, lower_end=-math.inf, upper_end=math.inf):
    if alternative == "less":
        return [lower_end, hi]
    if alternative == "greater":
        return [lo, upper_end]
    return [lo, hi]


def quantile_pair(alternative, level):
    """The levels of the lower and upper quantiles of a pivot interval."""
    alpha = 1 - level if alternative != "two.sided" else (1 - level) / 2
    return alpha, 1 - alpha


def scipy_alt(alternative):
    return {"two.sided": "two-sided"}.get(alternative, alternative)


# t tests: scipy for the statistics and p-values; the two-sample interval
# (which scipy 1.10 does not give) from the t quantiles.
def t_two(label, call, x, y, alternative="two.sided", var_equal=False, level=0.95):
    r = stats.ttest_ind(x, y, equal_var=var_equal, alternative=scipy_alt(alternative))
    nx, ny = len(x), len(y)
    vx, vy = np.var(x, ddof=1), np.var(y, ddof=1)
    if var_equal:
        df = nx + ny - 2
        se = math.sqrt(((nx - 1) * vx + (ny - 1) * vy) / df * (1 / nx + 1 / ny))
    else:
        se = math.sqrt(vx / nx + vy / ny)
        df = (vx / nx + vy / ny) ** 2 / ((vx / nx) ** 2 / (nx - 1) + (vy / ny) ** 2 / (ny - 1))
    d = np.mean(x) - np.mean(y)
    lo, hi = quantile_pair(alternative, level)
    ci = interval(d + se * stats.t.ppf(lo, df), d + se * stats.t.ppf(hi, df), alternative)
    row(label, call, r.statistic, df, r.pvalue, ci, np.mean(x), np.mean(y))


def t_one(label, call, x, mu=0, alternative="two.sided", level=0.95):
    r = stats.ttest_1samp(x, mu, alternative=scipy_alt(alternative))
    ci = r.confidence_interval(level)
    row(label, call, r.statistic, len(x) - 1, r.pvalue, [ci.low, ci.high], np.mean(x))


t_one("t one sample", "t.test(x1, mu = 1)", x1, 1)
t_one("t one sample greater", 't.test(x1, mu = 1, alternative = "g")', x1, 1, "greater")
t_one("t one sample less 90%", 't.test(x1, mu = 2, alternative = "less", conf.level = 0.9)',
      x1, 2, "less", 0.9)
t_one("t paired", "t.test(x1, y1, paired = T)", list(np.subtract(x1, y1)))
t_one("t paired integers", 't.test(i1, i2, paired = T, alternative = "l")',
      list(np.subtract(i1, i2)), 0, "less")
t_two("t Welch", "t.test(x1, y1)", x1, y1)
t_two("t Welch less", 't.test(x1, y1, alternative = "less")', x1, y1, "less")
t_two("t pooled greater", 't.test(x1, y1, var.equal = T, alternative = "greater")',
      x1, y1, "greater", True)
t_two("t Welch with NA", "t.test(a, b, conf.level = 0.99)", a, b, level=0.99)
t_two("t Welch integers", "t.test(i1, i2)", i1, i2)
t_two("t pooled large", "t.test(u, v, var.equal = T)", u, v, var_equal=True)


# F test of variances: scipy has no such test; from the F distribution.
def f_test(label, call, x, y, ratio=1, alternative="two.sided", level=0.95):
    dfx, dfy = len(x) - 1, len(y) - 1
    est = np.var(x, ddof=1) / np.var(y, ddof=1)
    f = est / ratio
    lower = stats.f.cdf(f, dfx, dfy)
    p = {"less": lower, "greater": stats.f.sf(f, dfx, dfy),
         "two.sided": 2 * min(lower, stats.f.sf(f, dfx, dfy))}[alternative]
    lo, hi = quantile_pair(alternative, level)
    ci = interval(est / stats.f.ppf(hi, dfx, dfy), est / stats.f.ppf(lo, dfx, dfy), alternative,
                  0)
    row(label, call, f, [dfx, dfy], p, ci, est)


f_test("F two-sided", "var.test(x1, y1)", x1, y1)
f_test("F with NA less", 'var.test(a, b, alternative = "less")', a, b, 1, "less")
f_test("F ratio greater 99%", 'var.test(u, v, ratio = 2, alternative = "g", conf.level = 0.99)',
       u, v, 2, "greater", 0.99)
f_test("F integers", "var.test(i1, i2)", i1, i2)


# Pearson: scipy's pearsonr with its Fisher-z interval.
def pearson(label, call, x, y, alternative="two.sided", level=0.95):
    r = stats.pearsonr(x, y, alternative=scipy_alt(alternative))
    n = len(x)
    t = math.sqrt(n - 2) * r.statistic / math.sqrt(1 - r.statistic ** 2)
    ci = r.confidence_interval(level)
    row(label, call, t, n - 2, r.pvalue, [ci.low, ci.high], r.statistic)


pearson("Pearson", "cor.test(x1, y1)", x1, y1)
pearson("Pearson integers greater", 'cor.test(i1, i2, alternative = "g")', i1, i2, "greater")
pearson("Pearson large less 90%", 'cor.test(u, v, alternative = "l", conf.level = 0.9)',
        u, v, "less", 0.9)


# Kendall: tau and p-values from scipy (exact, or asymptotic tau-b); the
# statistic is the number of concordant pairs for the exact test and the
# normal score z of the classical tie-corrected variance otherwise.
def kendall(label, call, x, y, alternative="two.sided", exact=True):
    r = stats.kendalltau(x, y, method="exact" if exact else "asymptotic",
                         alternative=scipy_alt(alternative))
    n = len(x)
    x, y = np.asarray(x, float), np.asarray(y, float)
    s = np.sum(np.sign(np.subtract.outer(x, x)) * np.sign(np.subtract.outer(y, y))) / 2
    if exact:
        statistic = (s + n * (n - 1) / 2) / 2
    else:
        tx = np.unique(x, return_counts=True)[1].astype(float)
        ty = np.unique(y, return_counts=True)[1].astype(float)
        # Kendall's variance of the score s under ties.
        var = ((n * (n - 1) * (2 * n + 5) - np.sum(tx * (tx - 1) * (2 * tx + 5))
                - np.sum(ty * (ty - 1) * (2 * ty + 5))) / 18
               + np.sum(tx * (tx - 1)) * np.sum(ty * (ty - 1)) / (2 * n * (n - 1))
               + np.sum(tx * (tx - 1) * (tx - 2)) * np.sum(ty * (ty - 1) * (ty - 2))
               / (9 * n * (n - 1) * (n - 2)))
        if alternative == "two.sided":
            assert math.isclose(2 * stats.norm.sf(abs(s / math.sqrt(var))), r.pvalue,
                                rel_tol=1e-10)
        statistic = s / math.sqrt(var)
    row(label, call, statistic, r.pvalue, r.statistic)


kendall("Kendall exact", 'cor.test(i1, i2, method = "kendall")', i1, i2)
kendall("Kendall exact greater", 'cor.test(i1, i2, method = "k", alternative = "g")',
        i1, i2, "greater")
kendall("Kendall exact 30 less", 'cor.test(u[1:30], v[1:30], method = "k", alternative = "l")',
        u[:30], v[:30], "less")
kendall("Kendall ties", 'cor.test(x1, y1, method = "kendall")', x1, y1, exact=False)
kendall("Kendall large", 'cor.test(u, v, method = "kendall")', u, v, exact=False)
# Sizes whose n^3 overflows an integer.
kendall("Kendall 3000 ties", 'cor.test(w[1:3000], (1:3000 * 31) %% 101, method = "k")',
        w[:3000], [(k * 31) % 101 for k in range(1, 3001)], exact=False)
kendall("Kendall forced normal", 'cor.test(i1, i2, method = "k", exact = F, alternative = "l")',
        i1, i2, "less", exact=False)


# Spearman: rho from scipy.  scipy's p-value is a t approximation; the
# classical test is exact by enumerating the permutations for small samples
# without ties, and otherwise the normal score z = rho sqrt(n - 1).
def spearman(label, call, x, y, alternative="two.sided", exact=True):
    rho = stats.spearmanr(x, y).statistic
    n = len(x)
    if exact:
        rx, ry = stats.rankdata(x), stats.rankdata(y)
        s = float(np.sum((rx - ry) ** 2))
        perms = np.array(list(itertools.permutations(range(1, n + 1))))
        sums = np.sum((perms - np.arange(1, n + 1)) ** 2, axis=1)
        le, ge = np.mean(sums <= s + 0.5), np.mean(sums >= s - 0.5)
        # Small S is positive correlation.
        p = {"greater": le, "less": ge, "two.sided": min(1, 2 * min(le, ge))}[alternative]
        row(label, call, s, p, rho)
    else:
        z = rho * math.sqrt(n - 1)
        p = {"greater": stats.norm.sf(z), "less": stats.norm.cdf(z),
             "two.sided": 2 * stats.norm.sf(abs(z))}[alternative]
        row(label, call, z, p, rho)


spearman("Spearman exact", 'cor.test(i1[1:8], i2[1:8], method = "spearman")', i1[:8], i2[:8])
spearman("Spearman exact less", 'cor.test(i1[1:9], i2[1:9], method = "s", alternative = "l")',
         i1[:9], i2[:9], "less")
spearman("Spearman exact 3", 'cor.test(c(1, 2, 3), c(1, 3, 2), method = "s", alternative = "g")',
         [1, 2, 3], [1, 3, 2], "greater")
spearman("Spearman exact 10 asked", 'cor.test(i1, i2, method = "s", exact = T, alternative = "g")',
         i1, i2, "greater")
spearman("Spearman ties", 'cor.test(x1, y1, method = "spearman")', x1, y1, exact=False)
spearman("Spearman large greater", 'cor.test(u, v, method = "s", alternative = "g")', u, v,
         "greater", exact=False)
spearman("Spearman 10 normal", 'cor.test(i1, i2, method = "s")', i1, i2, exact=False)


# Exact binomial: scipy's binomtest and its Clopper-Pearson interval.
def binom(label, call, k, n, p=0.5, alternative="two.sided", level=0.95):
    r = stats.binomtest(k, n, p, alternative=scipy_alt(alternative))
    ci = r.proportion_ci(level, "exact")
    row(label, call, k, n, r.pvalue, [ci.low, ci.high], k / n)


binom("binomial", "binom.test(7, 20, 0.3)", 7, 20, 0.3)
binom("binomial less", 'binom.test(7, 20, 0.3, alternative = "l")', 7, 20, 0.3, "less")
binom("binomial greater 90%", 'binom.test(7, 20, 0.3, alternative = "g", conf.level = 0.9)',
      7, 20, 0.3, "greater", 0.9)
binom("binomial none", "binom.test(0, 10)", 0, 10)
binom("binomial all", "binom.test(10, 10, 0.8)", 10, 10, 0.8)
binom("binomial successes and failures", "binom.test(c(682, 243), p = 0.75)", 682, 925, 0.75)
binom("binomial equal tails", "binom.test(3, 12, 0.25)", 3, 12, 0.25)
binom("binomial far upper tail", 'binom.test(60, 100, 0.2, alternative = "g")', 60, 100, 0.2,
      "greater")
binom("binomial large", "binom.test(4510, 9000)", 4510, 9000)


# Proportions: the classical Yates-corrected chi-square and Wilson interval
# with continuity correction, computed here (statsmodels has neither); the
# uncorrected statistics and intervals are checked against statsmodels and
# the corrected 2 x 2 statistic against scipy before use.
def prop(label, call, x, n, p=None, alternative="two.sided", level=0.95, correct=True):
    x, n = np.asarray(x, float), np.asarray(n, float)
    k = len(x)
    est = x / n
    yates = 0.5 if correct and k <= 2 else 0
    z = stats.norm.ppf((1 + level) / 2 if alternative == "two.sided" else level)
    ci = None
    if k == 1:
        p = p0 = 0.5 if p is None else p
        yates = min(yates, abs(x[0] - n[0] * p0))
        w = z * z / (2 * n[0])

        def wilson(e, sign):
            return (e + w + sign * z * math.sqrt(e * (1 - e) / n[0] + w / (2 * n[0]))) / (1 + 2 * w)
        e = est[0] - yates / n[0]
        lo = 0 if e <= 0 else wilson(e, -1)
        e = est[0] + yates / n[0]
        hi = 1 if e >= 1 else wilson(e, 1)
        if yates == 0 and alternative == "two.sided":
            assert np.allclose([lo, hi], proportion_confint(x[0], n[0], 1 - level, "wilson"))
        ci = interval(max(lo, 0), min(hi, 1), alternative, 0, 1)
    elif k == 2 and p is None:
        delta = est[0] - est[1]
        yates = min(yates, abs(delta) / sum(1 / n))
        width = z * math.sqrt(sum(est * (1 - est) / n)) + yates * sum(1 / n)
        ci = interval(max(delta - width, -1), min(delta + width, 1), alternative, -1, 1)
    table = np.column_stack([x, n - x])
    if p is None:
        pooled = x.sum() / n.sum()
        e = np.column_stack([n * pooled, n * (1 - pooled)])
        df = k - 1
    else:
        p = np.atleast_1d(p)
        e = np.column_stack([n * p, n * (1 - p)])
        df = k
    stat = float(np.sum((np.abs(table - e) - yates) ** 2 / e))
    if yates == 0 and p is None:
        assert math.isclose(stat, proportions_chisquare(x, n)[0], rel_tol=1e-10)
    if k == 2 and p is None:
        assert math.isclose(stat, stats.chi2_contingency(table, correction=yates > 0)[0],
                            rel_tol=1e-10)
    if alternative == "two.sided":
        pv = stats.chi2.sf(stat, df)
    else:
        s = np.sign(est[0] - (p0 if k == 1 else est[1])) * math.sqrt(stat)
        pv = stats.norm.cdf(s) if alternative == "less" else stats.norm.sf(s)
    row(label, call, stat, df, pv, ci if ci is not None else [], est)


prop("proportion", "prop.test(15, 40)", [15], [40])
prop("proportion greater", 'prop.test(15, 40, p = 0.3, alternative = "g")', [15], [40], 0.3,
     "greater")
prop("proportion uncorrected", "prop.test(15, 40, correct = F)", [15], [40], correct=False)
prop("proportion near p", "prop.test(20, 41, conf.level = 0.9)", [20], [41], level=0.9)
prop("proportion none", 'prop.test(0, 25, p = 0.1, alternative = "less")', [0], [25], 0.1,
     "less")
prop("two proportions", "prop.test(c(15, 25), c(40, 50))", [15, 25], [40, 50])
prop("two proportions less", 'prop.test(c(15, 25), c(40, 50), alternative = "l", correct = F)',
     [15, 25], [40, 50], None, "less", correct=False)
prop("three proportions", "prop.test(c(15, 25, 20), c(40, 50, 45))", [15, 25, 20], [40, 50, 45])
prop("three given proportions", "prop.test(c(15, 25, 20), c(40, 50, 45), p = c(0.3, 0.5, 0.4))",
     [15, 25, 20], [40, 50, 45], [0.3, 0.5, 0.4])
prop("proportions matrix", "prop.test(matrix(c(83, 90, 129, 70, 3, 3, 7, 12), 4))",
     [83, 90, 129, 70], [86, 93, 136, 82])


# McNemar: statsmodels (the chi-square form, with or without correction)
# and Bowker's symmetry test for larger tables.
def mcn(label, call, table, correct=True):
    if len(table) == 2:
        r = mcnemar(table, exact=False, correction=correct)
        row(label, call, r.statistic, 1, r.pvalue)
    else:
        r = SquareTable(np.asarray(table, float), shift_zeros=False).symmetry()
        row(label, call, r.statistic, r.df, r.pvalue)


m22 = [[794, 150], [86, 570]]
mcn("McNemar", "mcnemar.test(matrix(c(794, 86, 150, 570), 2))", m22)
mcn("McNemar uncorrected", "mcnemar.test(matrix(c(794, 86, 150, 570), 2), correct = F)", m22,
    False)
mcn("McNemar far tail", "mcnemar.test(matrix(c(500, 10, 400, 500), 2))",
    [[500, 400], [10, 500]])
mcn("McNemar 3 x 3", "mcnemar.test(matrix(c(20, 5, 3, 10, 30, 4, 6, 2, 25), 3))",
    [[20, 10, 6], [5, 30, 2], [3, 4, 25]])
mcn("McNemar factors", "mcnemar.test(f1, f2)", [[2, 3], [1, 4]])


# Mantel-Haenszel: statsmodels' StratifiedTable for 2 x 2 x K; the
# generalized statistic for larger tables computed here from its definition.
def layers(values, dims):
    return np.asarray(values, float).reshape(dims[::-1]).transpose(2, 1, 0)


def mh(label, call, values, dims, correct=True):
    t = layers(values, dims)
    if dims[:2] == (2, 2):
        st = StratifiedTable([t[:, :, k] for k in range(dims[2])])
        r = st.test_null_odds(correction=correct)
        row(label, call, r.statistic, 1, r.pvalue, st.oddsratio_pooled)
        return
    i, j = dims[0], dims[1]
    d = np.zeros((i - 1) * (j - 1))
    cov = np.zeros((len(d), len(d)))
    for k in range(dims[2]):
        tab = t[:, :, k]
        n = tab.sum()
        rs, cs = tab.sum(1), tab.sum(0)
        d += (tab - np.outer(rs, cs) / n)[:-1, :-1].flatten(order="F")
        ar = n * np.diag(rs[:-1]) - np.outer(rs[:-1], rs[:-1])
        bc = n * np.diag(cs[:-1]) - np.outer(cs[:-1], cs[:-1])
        cov += np.kron(bc, ar) / (n * n * (n - 1))
    stat = float(d @ np.linalg.solve(cov, d))
    df = (i - 1) * (j - 1)
    row(label, call, stat, df, stats.chi2.sf(stat, df))


mh_values = [2, 5, 3, 6, 4, 2, 3, 5, 6, 3, 2, 7]
mh("Mantel-Haenszel", "mantelhaen.test(array(mh, c(2, 2, 3)))", mh_values, (2, 2, 3))
# The same counts as three factors, and with a layer of one count, which
# carries no information.
mh("Mantel-Haenszel factors", "mantelhaen.test(mx, my, mz)", mh_values, (2, 2, 3))
mh("Mantel-Haenszel lone count", "mantelhaen.test(array(c(mh, 0, 0, 1, 0), c(2, 2, 4)))",
   mh_values, (2, 2, 3))
mh("Mantel-Haenszel uncorrected", "mantelhaen.test(array(mh, c(2, 2, 3)), correct = F)",
   mh_values, (2, 2, 3), False)
mh("Mantel-Haenszel 5 layers",
   "mantelhaen.test(array(c(12, 4, 6, 10, 8, 5, 7, 9, 15, 6, 4, 11, 9, 9, 5, 12, 10, 3, 2, 8), c(2, 2, 5)))",
   [12, 4, 6, 10, 8, 5, 7, 9, 15, 6, 4, 11, 9, 9, 5, 12, 10, 3, 2, 8], (2, 2, 5))
mh("Mantel-Haenszel large counts",
   "mantelhaen.test(array(c(3000, 2000, 2500, 2600, 1000, 1400, 1300, 1200), c(2, 2, 2)))",
   [3000, 2000, 2500, 2600, 1000, 1400, 1300, 1200], (2, 2, 2))
cmh_values = [2, 5, 3, 6, 4, 2, 3, 5, 6, 3, 2, 7, 4, 5, 6, 1, 2, 3]
mh("generalized 3 x 2 x 3", "mantelhaen.test(array(cmh, c(3, 2, 3)))", cmh_values, (3, 2, 3))
mh("generalized 3 x 3 x 4",
   "mantelhaen.test(array(c(cmh, 8, 2, 4, 5, 6, 7, 3, 3, 9, 1, 4, 6, 5, 2, 7, 8, 3, 4), c(3, 3, 4)))",
   cmh_values + [8, 2, 4, 5, 6, 7, 3, 3, 9, 1, 4, 6, 5, 2, 7, 8, 3, 4], (3, 3, 4))


# Kruskal-Wallis and Friedman: scipy (both tie-corrected).
def kruskal(label, call, *samples):
    r = stats.kruskal(*samples)
    row(label, call, r.statistic, len(samples) - 1, r.pvalue)


def friedman(label, call, blocks):
    columns = np.asarray(blocks, float).T
    r = stats.friedmanchisquare(*columns)
    row(label, call, r.statistic, len(columns) - 1, r.pvalue)


k1 = [2.9, 3.0, 2.5, 2.6, 3.2]
k2 = [3.8, 2.7, 4.0, 2.4]
k3 = [2.8, 3.4, 3.7, 2.2, 2.0]
kruskal("Kruskal-Wallis list", "kruskal.test(list(k1, k2, k3))", k1, k2, k3)
kruskal("Kruskal-Wallis integer ties", "kruskal.test(c(1, 2, 2, 3, 4, 4, 4, 5, 6, 6), c(1, 1, 1, 2, 2, 2, 3, 3, 3, 3))",
        [1, 2, 2], [3, 4, 4], [4, 5, 6, 6])
kruskal("Kruskal-Wallis large", "kruskal.test(v, rep(1:3, 20))",
        v[0::3], v[1::3], v[2::3])
kruskal("Kruskal-Wallis huge", "kruskal.test(w, rep(1:4, 50000))",
        w[0::4], w[1::4], w[2::4], w[3::4])
kruskal("Kruskal-Wallis far tail", "kruskal.test(sort(u), rep(1:3, c(20, 20, 20)))",
        sorted(u)[:20], sorted(u)[20:40], sorted(u)[40:])
kruskal("Kruskal-Wallis NA", 'kruskal.test(c(a, NA, b), rep(c("p", "q"), c(9, 8)))', a, b)
fb = [[1.2, 2.3, 3.1], [2.2, 3.5, 1.9], [3.3, 1.4, 2.8], [1.1, 3.6, 2.5], [2.0, 2.9, 3.7]]
friedman("Friedman", "friedman.test(fb)", fb)
friedman("Friedman ties", "friedman.test(matrix(c(1, 2, 2, 3, 3, 1, 2, 1, 1, 2, 4, 3, 1, 1, 3, 2), 4, byrow = T))",
         [[1, 2, 2, 3], [3, 1, 2, 1], [1, 2, 4, 3], [1, 1, 3, 2]])
friedman("Friedman large integer ties", "friedman.test(matrix((1:6000 * 37) %% 101, 2000))",
         np.array([(k * 37) % 101 for k in range(1, 6001)]).reshape(3, 2000).T)
friedman("Friedman vectors", "friedman.test(as.vector(t(fb)), rep(1:3, 5), rep(1:5, rep(3, 5)))",
         fb)

for label, call, values in rows:
    print('check("%s", %s,\n\tc(%s))' % (label, call, ", ".join(repr(float(w)) if math.isfinite(w)
                                                              else ("Inf" if w > 0 else "-Inf")
                                                              for w in values)))
