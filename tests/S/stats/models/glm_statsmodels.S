# glm against statsmodels GLM; written by golden/gen_glm_statsmodels.py.
near <- function(a, b, tol) length(a) == length(b) && all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
d <- data.frame(x = c(-0.55, 1.984, -1.992, 1.486, 0.706, -0.14, -0.053, 0.946, 1.086, -1.555, -0.524, 1.361, -1.445, 0.487, -1.552, -0.39, 1.586, -1.099, -0.403, -1.8, -0.223, 0.352, 0.899, 0.069, 0.467), z = c(0.094, 0.615, 0.446, 0.347, 0.257, 0.441, 0.829, 0.676, 0.075, 0.386, 0.831, 0.511, 0.643, 0.87, 0.075, 0.635, 0.707, 0.316, 0.054, 0.101, 0.829, 0.0, 0.133, 0.771, 0.668), n = c(16.0, 16.0, 6.0, 9.0, 16.0, 14.0, 11.0, 19.0, 18.0, 7.0, 11.0, 16.0, 15.0, 16.0, 10.0, 7.0, 5.0, 16.0, 12.0, 17.0, 10.0, 19.0, 9.0, 14.0, 18.0), s = c(10.0, 10.0, 0.0, 7.0, 11.0, 5.0, 7.0, 15.0, 13.0, 3.0, 5.0, 14.0, 4.0, 10.0, 3.0, 1.0, 3.0, 5.0, 5.0, 2.0, 5.0, 16.0, 6.0, 8.0, 11.0), e = c(2.649, 3.701, 3.496, 3.212, 2.839, 3.785, 4.323, 1.667, 3.706, 2.623, 1.313, 1.144, 3.341, 2.533, 1.689, 2.833, 3.273, 3.901, 2.082, 3.739, 1.955, 1.539, 1.566, 1.82, 1.6), k = c(5.0, 14.0, 2.0, 3.0, 5.0, 6.0, 8.0, 2.0, 7.0, 0.0, 0.0, 3.0, 6.0, 2.0, 0.0, 0.0, 12.0, 1.0, 1.0, 1.0, 3.0, 4.0, 0.0, 3.0, 3.0), g = c(0.796, 0.41005, 1.02639, 0.71048, 0.91309, 0.16478, 0.62578, 0.5231, 0.60198, 1.10795, 0.3613, 0.37153, 2.67277, 0.67356, 1.24064, 0.43195, 0.52, 0.81033, 1.13616, 1.54892, 0.46083, 0.37205, 1.13885, 0.92732, 0.27778), v = c(0.86987, 0.64712, 1.18827, 0.82399, 1.05882, 0.57223, 0.64704, 0.44426, 3.1074, 1.26893, 1.44133, 0.91565, 0.69033, 0.35475, 1.40809, 0.87026, 1.40332, 0.70069, 1.59254, 2.34727, 0.83559, 0.47728, 2.35738, 1.00064, 0.63943))
ctl <- glm.control(epsilon = 1e-14, maxit = 50)
fit <- glm(cbind(s, n - s) ~ x + z, family = binomial, data = d, control = ctl)
s <- summary(fit)
c(logit2 = T, coef = near(coef(fit), c(0.3518383396048838, 0.7893520453374633, -0.42717422517545683), 1e-8), se = near(s$coefficients[, 2], c(0.21646199065607305, 0.12377124404283163, 0.4067661123673651), 1e-7),
	deviance = near(deviance(fit), 24.096834967842085, 1e-10), null = near(fit$null.deviance, 71.53318129165305, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(s / n ~ x + z, family = binomial(link = probit), data = d, weights = n, control = ctl)
s <- summary(fit)
c(probit = T, coef = near(coef(fit), c(0.21126595267767523, 0.47921289225874314, -0.2635206940752109), 1e-8), se = near(s$coefficients[, 2], c(0.13122096551598111, 0.07271000888122742, 0.24897303104845728), 1e-7),
	deviance = near(deviance(fit), 24.43433831069087, 1e-10), null = near(fit$null.deviance, 71.53318129165305, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(s / n ~ x + z, family = binomial(link = cloglog), data = d, weights = n, control = ctl)
s <- summary(fit)
c(cloglog = T, coef = near(coef(fit), c(-0.16041418322941348, 0.49431313923316106, -0.30433373510100437), 1e-8), se = near(s$coefficients[, 2], c(0.14163780343025684, 0.08062459905063442, 0.2717614149036125), 1e-7),
	deviance = near(deviance(fit), 27.28354162125428, 1e-10), null = near(fit$null.deviance, 71.53318129165305, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(k ~ x + z + offset(log(e)), family = poisson, data = d, control = ctl)
s <- summary(fit)
c(poisson = T, coef = near(coef(fit), c(-0.04506050687837076, 0.46772552975726484, 0.4962786307740812), 1e-8), se = near(s$coefficients[, 2], c(0.23104698293115983, 0.09764070144792196, 0.40234886580649964), 1e-7),
	deviance = near(deviance(fit), 38.647832091989955, 1e-10), null = near(fit$null.deviance, 67.2758931549755, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(g ~ x + z, family = Gamma, data = d, control = ctl)
s <- summary(fit)
c(Gamma = T, coef = near(coef(fit), c(1.2718067834805427, 0.3653641665426002, 0.33277771779823484), 1e-8), se = near(s$coefficients[, 2], c(0.24649505093084637, 0.11762799006905125, 0.4675285255454873), 1e-7),
	deviance = near(deviance(fit), 5.60879525263027, 1e-10), null = near(fit$null.deviance, 8.768081411698386, 1e-10),
	dispersion = near(s$dispersion, 0.2631157790533398, 1e-7), df = fit$df.residual == 22)
fit <- glm(v ~ x + z, family = inverse.gaussian, data = d, control = ctl)
s <- summary(fit)
c(inverse.gaussian = T, coef = near(coef(fit), c(0.2662015021504989, -0.003863998393831453, 1.6816485885930261), 1e-8), se = near(s$coefficients[, 2], c(0.1808190933523413, 0.12757588602414874, 0.5596665758176167), 1e-7),
	deviance = near(deviance(fit), 5.215139872073189, 1e-10), null = near(fit$null.deviance, 7.140390111787389, 1e-10),
	dispersion = near(s$dispersion, 0.2006675126900908, 1e-7), df = fit$df.residual == 22)
fit <- glm(g ~ x + z, family = Gamma, data = d, control = ctl)
nd <- data.frame(x = c(-1.5, 0, 1.8), z = c(0.2, 0.5, 0.9))
pl <- predict(fit, nd, se.fit = T)
pr <- predict(fit, nd, type = "response", se.fit = T)
c(predict = T, link = near(pl$fit, c(0.7903160772262894, 1.43819564237966, 2.2289622292756346), 1e-8), se.link = near(pl$se.fit, c(0.15428820651868252, 0.15621157644622474, 0.36136249901081485), 1e-7),
	response = near(pr$fit, c(1.2653165345055637, 0.6953156931732772, 0.4486392756529476), 1e-8), se.response = near(pr$se.fit, c(0.24701941971427235, 0.07552266003162052, 0.07273403186245869), 1e-7))
a <- anova(glm(k ~ x + offset(log(e)), family = poisson, data = d, control = ctl),
	glm(k ~ x + z + offset(log(e)), family = poisson, data = d, control = ctl), test = "Chisq")
c(anova.chisq = T, dev = near(a[["Resid. Dev"]], c(40.191902087059475, 38.647832091989955), 1e-10), df = all(a[["Resid. Df"]] == c(23, 22)),
	p = near(a[["Pr(Chi)"]][2], 0.21401300979380972, 1e-8))
a <- anova(glm(g ~ x, family = Gamma, data = d, control = ctl), glm(g ~ x + z, family = Gamma, data = d, control = ctl), test = "F")
c(anova.F = T, dev = near(a[["Resid. Dev"]], c(5.742076979115964, 5.60879525263027), 1e-10), F = near(a[["F Value"]][2], 0.5065516289643528, 1e-7),
	p = near(a[["Pr(F)"]][2], 0.4841148535114467, 1e-6))
# The default control.
fit <- glm(cbind(s, n - s) ~ x + z, family = binomial, data = d)
s <- summary(fit)
c(logit2 = T, coef = near(coef(fit), c(0.3518383396048838, 0.7893520453374633, -0.42717422517545683), 1e-6), se = near(s$coefficients[, 2], c(0.21646199065607305, 0.12377124404283163, 0.4067661123673651), 1e-6),
	deviance = near(deviance(fit), 24.096834967842085, 1e-6))
fit <- glm(s / n ~ x + z, family = binomial(link = probit), data = d, weights = n)
s <- summary(fit)
c(probit = T, coef = near(coef(fit), c(0.21126595267767523, 0.47921289225874314, -0.2635206940752109), 1e-6), se = near(s$coefficients[, 2], c(0.13122096551598111, 0.07271000888122742, 0.24897303104845728), 1e-6),
	deviance = near(deviance(fit), 24.43433831069087, 1e-6))
fit <- glm(s / n ~ x + z, family = binomial(link = cloglog), data = d, weights = n)
s <- summary(fit)
c(cloglog = T, coef = near(coef(fit), c(-0.16041418322941348, 0.49431313923316106, -0.30433373510100437), 1e-6), se = near(s$coefficients[, 2], c(0.14163780343025684, 0.08062459905063442, 0.2717614149036125), 1e-6),
	deviance = near(deviance(fit), 27.28354162125428, 1e-6))
fit <- glm(k ~ x + z + offset(log(e)), family = poisson, data = d)
s <- summary(fit)
c(poisson = T, coef = near(coef(fit), c(-0.04506050687837076, 0.46772552975726484, 0.4962786307740812), 1e-6), se = near(s$coefficients[, 2], c(0.23104698293115983, 0.09764070144792196, 0.40234886580649964), 1e-6),
	deviance = near(deviance(fit), 38.647832091989955, 1e-6))
fit <- glm(g ~ x + z, family = Gamma, data = d)
s <- summary(fit)
c(Gamma = T, coef = near(coef(fit), c(1.2718067834805427, 0.3653641665426002, 0.33277771779823484), 1e-6), se = near(s$coefficients[, 2], c(0.24649505093084637, 0.11762799006905125, 0.4675285255454873), 1e-6),
	deviance = near(deviance(fit), 5.60879525263027, 1e-6))
fit <- glm(v ~ x + z, family = inverse.gaussian, data = d)
s <- summary(fit)
c(inverse.gaussian = T, coef = near(coef(fit), c(0.2662015021504989, -0.003863998393831453, 1.6816485885930261), 1e-6), se = near(s$coefficients[, 2], c(0.1808190933523413, 0.12757588602414874, 0.5596665758176167), 1e-6),
	deviance = near(deviance(fit), 5.215139872073189, 1e-6))
fit <- glm(g ~ x + z, family = Gamma, data = d)
pl <- predict(fit, nd, se.fit = T)
c(predict = T, link = near(pl$fit, c(0.7903160772262894, 1.43819564237966, 2.2289622292756346), 1e-6), se.link = near(pl$se.fit, c(0.15428820651868252, 0.15621157644622474, 0.36136249901081485), 1e-6))
# An offset argument at new data.
fit <- glm(k ~ x + z, family = poisson, data = d, offset = log(e), control = ctl)
nd$e <- c(1.5, 2.0, 4.25)
c(offset = T, link = near(predict(fit, nd), c(-0.2419279672512873, 0.8962259890686151, 2.690415197317704), 1e-8), response = near(predict(fit, nd, type = "response"), c(0.7851127293429585, 2.450338036372325, 14.737793742733842), 1e-8))
# A factor response whose first level is unused.
d$f <- factor(ifelse(c(1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0) == 1, "high", "low"), levels = c("none", "low", "high"))
fit <- glm(f ~ x + z, family = binomial, data = d, control = ctl)
c(factor = T, coef = near(coef(fit), c(2.498331615628951, 6.6117014433369565, -2.386379486893779), 1e-8), deviance = near(deviance(fit), 9.300486328236278, 1e-10))
# drop1 tests.
a <- drop1(lm(g ~ x + z, data = d), test = "F")
c(lm.F = T, F = near(a[["F Value"]][-1], c(8.457157679708796, 0.6161028822324222), 1e-8), p = near(a[["Pr(F)"]][-1], c(0.00815199625513716, 0.4408703315330108), 1e-7), none = is.na(a[["Pr(F)"]][1]))
a <- drop1(lm(g ~ x + z, data = d), test = "Chisq")
c(lm.Chisq = T, p = near(a[["Pr(Chi)"]][-1], c(0.0036360963244834463, 0.43249917674802363), 1e-7))
a <- drop1(glm(cbind(s, n - s) ~ x + z, family = binomial, data = d, control = ctl), test = "Chisq")
c(binomial.Chisq = T, dev = near(a$Deviance[-1] - a$Deviance[1], c(47.3940702733308, 1.1093029665639662), 1e-8), p = near(a[["Pr(Chi)"]][-1], c(5.805804744878988e-12, 0.2922335183187179), 1e-7))
a <- drop1(glm(g ~ x + z, family = Gamma, data = d, control = ctl), test = "F")
c(Gamma.F = T, F = near(a[["F Value"]][-1], c(9.897738125407782, 0.5065516289643528), 1e-7), p = near(a[["Pr(F)"]][-1], c(0.00469071735023727, 0.4841148535114467), 1e-6))
r <- try(drop1(lm(g ~ x + z, data = d), test = "t"))
r <- try(anova(glm(k ~ x, family = poisson, data = d), glm(g ~ x, family = Gamma, data = d)))
