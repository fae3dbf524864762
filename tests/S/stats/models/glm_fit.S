# What users see of glm: a binomial fit printed and summarised, its
# analysis of deviance and residuals, predictions on the response scale,
# a factor response, and the warnings of a separable data set and of a fit
# stopped before it converged.
d <- data.frame(dose = c(1, 2, 3, 4, 5, 6), dead = c(1, 3, 6, 10, 15, 18),
	alive = c(19, 17, 14, 10, 5, 2))
fit <- glm(cbind(dead, alive) ~ dose, family = binomial, data = d)
fit
summary(fit)
anova(fit, test = "Chisq")
round(residuals(fit, "pearson"), 5)
round(residuals(fit, "response"), 5)
round(predict(fit, data.frame(dose = c(0, 3.5)), type = "response"), 6)
binomial(link = probit)
# A factor response: its first level is failure.
g <- data.frame(x = c(1, 2, 3, 4, 5, 6, 7, 8), r = factor(c("no", "no", "yes", "no", "yes", "no", "yes", "yes")))
round(coef(glm(r ~ x, family = binomial, data = g)), 6)
# A quasi-likelihood fit with the binomial variance starts inside (0, 1), so
# 0/1 responses fit, with the binomial coefficients (statsmodels: -2.926511,
# 0.662208).  Failures of the iterations name the user's call.
q <- data.frame(x = c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), y = c(0, 0, 1, 0, 1, 0, 1, 1, 1, 1))
round(coef(glm(y ~ x, family = quasi(link = logit, variance = "mu(1-mu)"), data = q)), 4)
r <- try(glm(y ~ x, family = poisson, data = q, start = c(1, 2, 3)))
r <- try(glm(y ~ x, family = poisson, data = q, start = c(NA, 0.1)))
# Separable: the fit stops at its iteration limit with both warnings.
s <- data.frame(x = c(1, 2, 3, 4, 5, 6), y = c(0, 0, 0, 1, 1, 1))
sfit <- glm(y ~ x, family = binomial, data = s)
r <- try(glm(y ~ x, family = poisson, data = data.frame(x = c(1, 2, 3), y = c(1, -1, 2))))
r <- try(glm(y ~ x, family = binomial, data = data.frame(x = c(1, 2, 3), y = c(0, 2, 1))))
