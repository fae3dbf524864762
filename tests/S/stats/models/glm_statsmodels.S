# glm against statsmodels GLM; written by golden/gen_glm_statsmodels.py.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
d <- data.frame(x = c(-0.55, 1.984, -1.992, 1.486, 0.706, -0.14, -0.053, 0.946, 1.086, -1.555, -0.524, 1.361, -1.445, 0.487, -1.552, -0.39, 1.586, -1.099, -0.403, -1.8, -0.223, 0.352, 0.899, 0.069, 0.467), z = c(0.094, 0.615, 0.446, 0.347, 0.257, 0.441, 0.829, 0.676, 0.075, 0.386, 0.831, 0.511, 0.643, 0.87, 0.075, 0.635, 0.707, 0.316, 0.054, 0.101, 0.829, 0.0, 0.133, 0.771, 0.668), n = c(16.0, 16.0, 6.0, 9.0, 16.0, 14.0, 11.0, 19.0, 18.0, 7.0, 11.0, 16.0, 15.0, 16.0, 10.0, 7.0, 5.0, 16.0, 12.0, 17.0, 10.0, 19.0, 9.0, 14.0, 18.0), s = c(10.0, 10.0, 0.0, 7.0, 11.0, 5.0, 7.0, 15.0, 13.0, 3.0, 5.0, 14.0, 4.0, 10.0, 3.0, 1.0, 3.0, 5.0, 5.0, 2.0, 5.0, 16.0, 6.0, 8.0, 11.0), e = c(2.649, 3.701, 3.496, 3.212, 2.839, 3.785, 4.323, 1.667, 3.706, 2.623, 1.313, 1.144, 3.341, 2.533, 1.689, 2.833, 3.273, 3.901, 2.082, 3.739, 1.955, 1.539, 1.566, 1.82, 1.6), k = c(5.0, 14.0, 2.0, 3.0, 5.0, 6.0, 8.0, 2.0, 7.0, 0.0, 0.0, 3.0, 6.0, 2.0, 0.0, 0.0, 12.0, 1.0, 1.0, 1.0, 3.0, 4.0, 0.0, 3.0, 3.0), g = c(0.796, 0.41005, 1.02639, 0.71048, 0.91309, 0.16478, 0.62578, 0.5231, 0.60198, 1.10795, 0.3613, 0.37153, 2.67277, 0.67356, 1.24064, 0.43195, 0.52, 0.81033, 1.13616, 1.54892, 0.46083, 0.37205, 1.13885, 0.92732, 0.27778), v = c(0.86987, 0.64712, 1.18827, 0.82399, 1.05882, 0.57223, 0.64704, 0.44426, 3.1074, 1.26893, 1.44133, 0.91565, 0.69033, 0.35475, 1.40809, 0.87026, 1.40332, 0.70069, 1.59254, 2.34727, 0.83559, 0.47728, 2.35738, 1.00064, 0.63943))
ctl <- glm.control(epsilon = 1e-14, maxit = 50)
fit <- glm(cbind(s, n - s) ~ x + z, family = binomial, data = d, control = ctl)
s <- summary(fit)
c(logit2 = T, coef = near(coef(fit), c(0.35183833960488364, 0.789352045337463, -0.4271742251754566), 1e-8), se = near(s$coefficients[, 2], c(0.21646199065607294, 0.12377124404283153, 0.40676611236736493), 1e-7),
	deviance = near(deviance(fit), 24.096834967842078, 1e-10), null = near(fit$null.deviance, 71.53318129165305, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(s / n ~ x + z, family = binomial(link = probit), data = d, weights = n, control = ctl)
s <- summary(fit)
c(probit = T, coef = near(coef(fit), c(0.21126595267559511, 0.4792128922546289, -0.2635206940767797), 1e-8), se = near(s$coefficients[, 2], c(0.13122096551977255, 0.07271000888525986, 0.24897303105345134), 1e-7),
	deviance = near(deviance(fit), 24.434338310690872, 1e-10), null = near(fit$null.deviance, 71.53318129165305, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(s / n ~ x + z, family = binomial(link = cloglog), data = d, weights = n, control = ctl)
s <- summary(fit)
c(cloglog = T, coef = near(coef(fit), c(-0.1604141832294137, 0.4943131392331614, -0.30433373510100425), 1e-8), se = near(s$coefficients[, 2], c(0.1416378034302568, 0.08062459905063443, 0.2717614149036124), 1e-7),
	deviance = near(deviance(fit), 27.283541621254287, 1e-10), null = near(fit$null.deviance, 71.53318129165305, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(k ~ x + z + offset(log(e)), family = poisson, data = d, control = ctl)
s <- summary(fit)
c(poisson = T, coef = near(coef(fit), c(-0.04506050687837177, 0.46772552975726484, 0.4962786307740819), 1e-8), se = near(s$coefficients[, 2], c(0.23104698290596193, 0.09764070144194932, 0.4023488657797038), 1e-7),
	deviance = near(deviance(fit), 38.64783209198996, 1e-10), null = near(fit$null.deviance, 67.27589315497553, 1e-10),
	dispersion = near(s$dispersion, 1.0, 1e-7), df = fit$df.residual == 22)
fit <- glm(g ~ x + z, family = Gamma, data = d, control = ctl)
s <- summary(fit)
c(Gamma = T, coef = near(coef(fit), c(1.2718067834805435, 0.3653641665425997, 0.33277771779823445), 1e-8), se = near(s$coefficients[, 2], c(0.24649505093084664, 0.11762799006905131, 0.46752852554548774), 1e-7),
	deviance = near(deviance(fit), 5.608795252630271, 1e-10), null = near(fit$null.deviance, 8.768081411698386, 1e-10),
	dispersion = near(s$dispersion, 0.26311577905333977, 1e-7), df = fit$df.residual == 22)
fit <- glm(v ~ x + z, family = inverse.gaussian, data = d, control = ctl)
s <- summary(fit)
c(inverse.gaussian = T, coef = near(coef(fit), c(0.2662015021504991, -0.003863998393831283, 1.6816485885930266), 1e-8), se = near(s$coefficients[, 2], c(0.1808190933523415, 0.12757588602414885, 0.5596665758176176), 1e-7),
	deviance = near(deviance(fit), 5.215139872073189, 1e-10), null = near(fit$null.deviance, 7.140390111787389, 1e-10),
	dispersion = near(s$dispersion, 0.20066751269009117, 1e-7), df = fit$df.residual == 22)
fit <- glm(g ~ x + z, family = Gamma, data = d, control = ctl)
nd <- data.frame(x = c(-1.5, 0, 1.8), z = c(0.2, 0.5, 0.9))
pl <- predict(fit, nd, se.fit = T)
pr <- predict(fit, nd, type = "response", se.fit = T)
c(predict = T, link = near(pl$fit, c(0.7903160772262909, 1.4381956423796607, 2.228962229275634), 1e-8), se.link = near(pl$se.fit, c(0.15428820651868266, 0.1562115764462248, 0.36136249901081485), 1e-7),
	response = near(pr$fit, c(1.2653165345055613, 0.6953156931732769, 0.4486392756529477), 1e-8), se.response = near(pr$se.fit, c(0.24701941971427166, 0.07552266003162048, 0.07273403186245873), 1e-7))
a <- anova(glm(k ~ x + offset(log(e)), family = poisson, data = d, control = ctl),
	glm(k ~ x + z + offset(log(e)), family = poisson, data = d, control = ctl), test = "Chisq")
c(anova.chisq = T, dev = near(a[["Resid. Dev"]], c(40.191902087059475, 38.64783209198996), 1e-10), df = all(a[["Resid. Df"]] == c(23, 22)),
	p = near(a[["Pr(Chi)"]][2], 0.21401300979381072, 1e-8))
a <- anova(glm(g ~ x, family = Gamma, data = d, control = ctl), glm(g ~ x + z, family = Gamma, data = d, control = ctl), test = "F")
c(anova.F = T, dev = near(a[["Resid. Dev"]], c(5.742076979115964, 5.608795252630271), 1e-10), F = near(a[["F Value"]][2], 0.5065516289643496, 1e-7),
	p = near(a[["Pr(F)"]][2], 0.4841148535114477, 1e-6))
r <- try(anova(glm(k ~ x, family = poisson, data = d), glm(g ~ x, family = Gamma, data = d)))
