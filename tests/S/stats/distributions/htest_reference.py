#!/usr/bin/python3
"""Prints the reference p-values and statistics that htest.S compares with
(scipy.stats, exact methods).

  /usr/bin/python3 htest_reference.py
"""
from scipy import stats

x = [1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30]
y = [0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29]
a = [0.8, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46]
b = [1.15, 0.88, 0.90, 0.74, 1.21]
z = [0.61, 0.29, 0.06, 0.59, -1.73, -0.74, 0.51, -0.56, 0.39, 1.64, 0.05, -0.06, 0.64,
     -0.82, 0.37, 1.77, 1.09, -1.28, 2.36, 1.31, 1.05, -0.32, -0.4, 1.06, -2.47]
print("signed rank, paired, greater", stats.wilcoxon(x, y, alternative="greater", method="exact"))
print("signed rank, x, two-sided", stats.wilcoxon([v - 1 for v in x], method="exact"))
print("rank sum, two-sided", stats.mannwhitneyu(a, b, method="exact"))
print("rank sum, less", stats.mannwhitneyu(a, b, method="exact", alternative="less"))
print("ks one-sample", stats.kstest(z, "norm", method="exact"))
print("ks one-sample, less", stats.kstest(z, "norm", alternative="less", method="exact"))
print("ks one-sample, greater", stats.kstest(z, "norm", alternative="greater", method="exact"))
print("ks two-sample", stats.ks_2samp([1, 2, 3, 4, 5.5], [2.5, 6, 7, 8, 9, 10], method="exact"))
print("ncx2", stats.ncx2.cdf([1, 5, 20], 3, 2))
print("fisher 2 x 2", stats.fisher_exact([[10, 3], [2, 15]]).pvalue, stats.fisher_exact([[2, 1], [0, 2]]).pvalue)
print("chisq 2 x 2 Yates", stats.chi2_contingency([[12, 7], [5, 20]], correction=True)[:2])
print("chisq 3 x 4", stats.chi2_contingency([[12, 9, 11, 8], [14, 10, 9, 13], [10, 11, 9, 12]])[:2])
print("chisq given p", stats.chisquare([20, 30, 50], [25, 25, 50]))
