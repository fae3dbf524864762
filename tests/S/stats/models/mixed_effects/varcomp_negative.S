# varcomp by MINQUE(0) with a component below 0, against numpy; written by
# golden/gen_varcomp_negative.py.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
d <- data.frame(y = c(1.63, 2.9699999999999998, 3.56, 1.8399999999999999, 1.3, 1.5899999999999999, 2.83, 4.279999999999999, 2.64, 3.54, 2.65, 1.17), g = factor(c("g1", "g1", "g1", "g1", "g2", "g2", "g2", "g2", "g3", "g3", "g3", "g3")))
is.random(d$g) <- T
v <- varcomp(y ~ g, data = d)
c(balanced = T, var = near(v$variances, c(-0.3048611111111111, 1.2194444444444443), 1e-10), negative = v$variances[1] < 0,
	coef = near(coef(v), c(2.5), 1e-12), ranef = all(abs(ranef(v)) < 1e-12))
d <- data.frame(y = c(1.45, 1.73, 4.32, 1.9300000000000002, 2.2199999999999998, 3.2, 2.65, 2.04, 1.8900000000000001, 1.85, 2.21, 4.51, 2.74, 2.26), g = factor(c("g1", "g1", "g1", "g2", "g2", "g2", "g2", "g3", "g3", "g3", "g3", "g3", "g4", "g4")))
is.random(d$g) <- T
v <- varcomp(y ~ g, data = d)
c(unbalanced = T, var = near(v$variances, c(-0.3008722168021683, 1.093915685636857), 1e-10), negative = v$variances[1] < 0,
	coef = near(coef(v), c(2.5), 1e-12), ranef = all(abs(ranef(v)) < 1e-12))
d <- data.frame(y = c(2.28, 4.89, 2.95, 4.64, 4.63, -1.48, 3.58, 6.35, 3.21, 2.33, 0.15, 2.95, 0.4, 3.42, 6.36, 1.85, 4.11, 1.93, 5.95, 0.51), x = c(4.7, 6.0, 1.8, 9.7, 9.5, 0.7, 1.6, 6.2, 3.6, 1.9, 0.7, 1.7, 0.7, 4.8, 7.7, 4.2, 5.1, 3.1, 8.4, 0.4), g = factor(c("g1", "g1", "g2", "g2", "g2", "g2", "g2", "g2", "g3", "g3", "g3", "g4", "g4", "g4", "g4", "g4", "g5", "g5", "g5", "g5")))
is.random(d$g) <- T
v <- varcomp(y ~ x + g, data = d)
c(regression = T, var = near(v$variances, c(-0.49698860210453805, 2.120336505975997), 1e-10), coef = near(coef(v), c(0.7117683434381245, 0.5669652500756063), 1e-10),
	ranef = all(abs(ranef(v)) < 1e-12), se = near(sqrt(diag(v$var.coef)), c(0.560220760199706, 0.1105174007092871), 1e-9))
