# The tests that return "htest" objects, their printing, and their p-values
# against the exact ones scipy.stats gives (htest_reference.py prints them).
x <- c(1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30)
y <- c(0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29)
a <- c(0.8, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46)
b <- c(1.15, 0.88, 0.90, 0.74, 1.21)
z <- c(0.61, 0.29, 0.06, 0.59, -1.73, -0.74, 0.51, -0.56, 0.39, 1.64, 0.05, -0.06, 0.64, -0.82, 0.37, 1.77, 1.09, -1.28, 2.36, 1.31, 1.05, -0.32, -0.4, 1.06, -2.47)
wilcox.test(x, y, paired = T, alternative = "greater")
wilcox.test(a, b)
t <- ks.test(z, "pnorm")
t
class(t)
names(t)
ks.test(c(1, 2, 3, 4, 5.5), c(2.5, 6, 7, 8, 9, 10))
near <- function(got, want) abs(got - want) <= 1e-12 * abs(want)
near(wilcox.test(x, y, paired = T, alternative = "greater")$p.value, 0.01953125)
near(wilcox.test(x - 1)$p.value, 0.01171875)
near(wilcox.test(a, b)$p.value, 0.2544122544122544)
near(wilcox.test(a, b, alternative = "less")$p.value, 0.8967698967698966)
near(as.vector(t$statistic), 0.17409188119887736)
# The exact two-sided recursion rounds n D to single precision.
abs(t$p.value / 0.38974117186791835 - 1) < 1e-6
near(ks.test(z, "pnorm", alternative = "less")$p.value, 0.19617997511647292)
near(ks.test(z, "pnorm", alternative = "greater")$p.value, 0.9061392883307542)
near(ks.test(c(1, 2, 3, 4, 5.5), c(2.5, 6, 7, 8, 9, 10))$p.value, 0.025974025974025972)
# Ties and large samples take the normal approximation.
wilcox.test(c(1, 2, 2, 3, 5), c(2, 4, 6, 6, 7))$method
# Noncentral chi-square and beta: ncp 0 is the central distribution; NA
# stays NA, a negative ncp gives NaN with a warning.
max(abs(pchisq(c(1, 5, 20), 3, ncp = 2) / c(0.08787311180734543, 0.5934051800831556, 0.996256107502542) - 1)) < 1e-12
pchisq(c(1, 5, 20), 3, ncp = 0) == pchisq(c(1, 5, 20), 3)
pbeta(c(-1, 0, 1, 2), 2, 3, ncp = 4)
# Fisher's exact test; the 2 x 2 value is scipy's fisher_exact, the 3 x 4 one
# the enumeration of tests/unit/stats/distributions/golden/make_fisher.py.
fisher.test(matrix(c(3, 1, 1, 3), 2))
near(fisher.test(matrix(c(10, 2, 3, 15), 2))$p.value, 0.0005367241191434358)
t34 <- matrix(c(3, 1, 0, 1, 4, 2, 0, 2, 5, 2, 1, 1), 3)
near(fisher.test(t34)$p.value, 0.08558454711001855)
h <- fisher.test(t34, hybrid = T)
h$method
h$p.value >= 0 && h$p.value <= 1
fisher.test(c(1, 1, 2, 2, 1), c(1, 2, 2, 2, 1))$p.value
# Shapiro-Wilk: W and p against the values of the published algorithm
# (tests/unit/stats/distributions/golden/make_tests.py, cross-checked with scipy).
s8 <- c(0.3, 1.1, 1.5, 2.0, 2.2, 2.9, 3.3, 5.8)
shapiro.test(s8)
sw <- shapiro.test(c(2.1, 3.5, 3.9, 4.0, 6.2))
near(as.vector(sw$statistic), 0.93166291077730057)
near(sw$p.value, 0.60775365907904051)
# Pearson's chi-square against scipy's chi2_contingency and chisquare.
chisq.test(matrix(c(12, 5, 7, 20), 2))
c34 <- chisq.test(matrix(c(12, 14, 10, 9, 10, 11, 11, 9, 9, 8, 13, 12), 3))
near(as.vector(c34$statistic), 2.0140373680403667)
near(c34$p.value, 0.9184030681567736)
near(chisq.test(c(20, 30, 50), p = c(0.25, 0.25, 0.5))$p.value, 0.36787944117144245)
# Large samples take the normal approximation (the limiting distribution
# for Kolmogorov-Smirnov); sizes whose products pass the integer range still
# give p-values.  References: scipy's wilcoxon and mannwhitneyu ("approx",
# continuity-corrected) and ks_2samp's statistic.
near9 <- function(got, want) abs(got - want) <= 1e-9 * abs(want)
w <- sin(1:1500) * 3 + 0.2
near9(wilcox.test(w)$p.value, 3.50482173433989e-06)
near9(wilcox.test(sin(1:1200), cos(1:1000) + 0.05)$p.value, 0.011979591015357978)
k <- ks.test(sin(1:50000), cos(1:50000) * 1.02)
k$method
near9(as.vector(k$statistic), 0.06318)
k$p.value < 1e-6
# Tables (integer counts) whose margins multiply past the integer range
# (scipy's chi2_contingency with Yates' correction; McNemar's
# (|b - c| - 1)^2 / (b + c)).
n <- c(60000, 40000, 30000, 70000)
big <- table(rep(c("a", "b", "a", "b"), n), rep(c("u", "u", "v", "v"), n))
near9(as.vector(chisq.test(big)$statistic), 18180.60608080808)
n <- c(10, 60000, 10000, 20)
pairs <- table(rep(c("a", "b", "a", "b"), n), rep(c("a", "a", "b", "b"), n))
near9(as.vector(mcnemar.test(pairs)$statistic), 35712.857157142855)
# (last: typed, its warning prints at once)
pchisq(c(1, NA, 3), 2, ncp = c(1, 1, -1))
