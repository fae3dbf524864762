# lme of the intercept alone; written by golden/gen_lme_intercept.py.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
dd <- data.frame(y = c(5.1, 4.9, 6.2, 6.8, 3.9, 4.4, 7.1, 7.5, 5.5), g = rep(c("a", "b", "c"), c(3, 3, 3)), x = 1:9)
fit <- lme(y ~ 1, data = dd, random = ~ 1 | g)
c(groups.reml = T, fixef = near(fixef(fit), 5.7111111111111095, 1e-6), re.cov = near(fit$re.cov, 0.32111002353778606, 1e-4),
	sigma2 = near(fit$sigma^2, 1.3377783074151053, 1e-5), loglik = near(fit$loglik, -14.156542240011072, 1e-8))
fit <- lme(y ~ 1, data = dd, random = ~ 1 | g, est.method = "ML")
c(groups.ml = T, fixef = near(fixef(fit), 5.711111111111111, 1e-6), re.cov = near(fit$re.cov, 0.06543284651138642, 1e-4),
	sigma2 = near(fit$sigma^2, 1.337777096660886, 1e-5), loglik = near(fit$loglik, -14.285366871421253, 1e-8))
fit <- lme(y ~ 1, data = dd, random = ~ 1 | x > 4)
c(expression.reml = T, fixef = near(fixef(fit), 5.711111111111112, 1e-6), re.cov = fit$re.cov < 1e-4,
	sigma2 = near(fit$sigma^2, 1.5786110976601908, 1e-5), loglik = near(fit$loglik, -14.27630222171717, 1e-7))
dimnames(ranef(fit))[[1]]
model.matrix(y ~ 1, dd)[c(1, 9), , drop = F]
