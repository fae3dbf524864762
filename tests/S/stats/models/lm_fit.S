# What users see of lm: the fit printed and summarised with weights, a
# subset and missing values left out, anova of nested fits, predictions at
# new data under the fit's factor levels, an ordered factor, a singular
# design and the mistakes that stop a fit.
d <- data.frame(x = c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
	f = factor(c("a", "b", "c", "a", "b", "c", "a", "b", "c", "a", "b", "c")),
	w = c(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2),
	y = c(1.2, 3.1, 2.2, 4.8, 6.3, 4.1, 8.2, 9.9, 7.1, NA, 12.8, 10.4))
fit <- lm(y ~ x + f + x:f, data = d, weights = w, subset = x < 12, na.action = na.omit)
fit
summary(fit)
small <- lm(y ~ x, data = d, weights = w, subset = x < 12, na.action = na.omit)
anova(small, fit)
p <- predict(fit, data.frame(x = c(2.5, 13), f = c("c", "a")), se.fit = T)
round(p$fit, 6)
round(p$se.fit, 6)
# at the fit's own rows, the same as at those rows given as new data
own <- predict(fit, se.fit = T)
at <- predict(fit, d[as.numeric(names(own$fit)), ], se.fit = T)
all(abs(own$se.fit - at$se.fit) < 1e-12)
r <- try(predict(fit, data.frame(x = 3, f = "z")))
# newdata without a variable of the fit: the error names it and the call.
r <- try(predict(fit, data.frame(x = 3)))
r <- try(predict(glm(y ~ log(x), data = d, na.action = na.omit), data.frame(q = 2)))
# An ordered factor is coded by the orthogonal polynomials.
o <- data.frame(g = ordered(c("lo", "mid", "hi", "lo", "mid", "hi"), c("lo", "mid", "hi")),
	y = c(1, 2, 4, 1.5, 2.5, 3.5))
round(coef(lm(y ~ g, data = o)), 6)
# A copied column is aliased: its coefficient is NA and the summary says so.
s <- data.frame(x = c(1, 2, 3, 4, 5), z = c(1, 2, 3, 4, 5), y = c(1, 3, 2, 5, 4))
sfit <- lm(y ~ x + z, data = s)
sfit
summary(sfit)$df
anova(sfit)
# One stratum of aov: between 19/3 on 2, within 3/8 on 3, F 76/3, whose
# upper tail is (1 + 2F/3)^(-3/2) = 0.013217.
summary(aov(y ~ g, data = o))
# Means 1.25, 2.25, 3.75 about 29/12.
model.tables(aov(y ~ g, data = o))
model.tables(aov(y ~ g, data = o), "means")
coef(update(sfit, . ~ . - z))
# A matrix response is one fit per column; the hat diagonal of a straight
# line is 1/n + (x - mean)^2 / Sxx.
v <- data.frame(x = c(1, 2, 3, 4, 5), y = c(2, 4, 5, 4, 6), z = c(1, 0, 1, 0, 2))
coef(lm(cbind(y, z) ~ x, data = v))
hat(v$x)
# Contrasts set on a factor of the data, or given to the call by name:
# sum-to-zero coefficients (numpy's least squares on the same design:
# 3.6666667, -1.6666667, -0.1666667), missing factor values left out.
g <- data.frame(y = c(1, 2, 4, 3, 5, 7, 9), f = factor(c("a", "b", "c", "a", "b", "c", NA)))
contrasts(g$f) <- contr.sum(3)
is.na(g$f)
coef(lm(y ~ f, g, na.action = na.omit))
g <- data.frame(y = g$y, f = factor(c("a", "b", "c", "a", "b", "c", NA)))
coef(lm(y ~ f, g, na.action = na.omit, contrasts = list(f = "contr.sum")))
# Mistakes.
r <- try(lm(y ~ x + k, data = data.frame(x = c(1, 2, 3), k = factor(c("u", "u", "u")), y = c(1, 2, 4))))
r <- try(lm(y ~ x, data = data.frame(x = c(NA, NA, NA), y = c(1, 2, 3)), na.action = na.omit))
r <- try(lm(y ~ x, data = data.frame(x = numeric(0), y = numeric(0))))
r <- try(lm(y ~ x, data = s, weights = c(1, 2, -1, 1, 1)))
one <- lm(y ~ x, data = data.frame(x = c(1, 2), y = c(3, 5)))
summary(one)$coefficients
# Weights or an offset that are not numbers stop the fit, which names them.
r <- try(lm(y ~ x, data = s, weights = letters[1:5]))
r <- try(glm(y ~ x, data = s, weights = factor(letters[1:5])))
r <- try(lm(y ~ x, data = s, offset = letters[1:5]))
# The intercept alone explains nothing: R-squared is 0 (not what rounding
# leaves), with or without weights, and there is no F statistic.
s1 <- summary(lm(y ~ 1, data = data.frame(y = c(0.1, 0.7, 0.3, 1.9, 2.3))))
s1$r.squared
is.null(s1$fstatistic)
summary(lm(y ~ 1, data = s, weights = c(1, 2, 3, 1, 2)))$r.squared
# Models of different responses are not compared.
r <- try(anova(lm(y ~ x, data = s), lm(z ~ x, data = s)))
r <- try(anova(glm(y ~ x, family = poisson, data = s), glm(z ~ x, family = poisson, data = s)))
r <- try(anova(lm(y ~ x, data = s), "a"))
# A poly term predicts at new data with the polynomials of the fit, not
# with new ones made from the new points: the values of numpy's polyfit of
# degree 2, also for one new point and in glm and gam.
pd <- data.frame(x = c(1, 2, 3, 4, 5, 6, 7, 8), y = c(1.1, 2.3, 2.9, 4.8, 6.1, 8.2, 10.1, 13))
want <- c(1.22083333333, 2.04940476190, 3.15535714286, 18.6636904762)
nd <- data.frame(x = c(1, 2, 3, 10))
all.equal(as.vector(predict(lm(y ~ poly(x, 2), data = pd), nd)), want)
all.equal(as.vector(predict(glm(y ~ poly(x, 2), data = pd), nd)), want)
all.equal(as.vector(predict(gam(y ~ poly(x, 2), data = pd), nd)), want)
all.equal(as.vector(predict(lm(y ~ poly(x, 2), data = pd), data.frame(x = 2.5))), 2.56770833333)
# A missing new point gives a missing prediction, the others theirs.
as.vector(predict(lm(y ~ poly(x, 2), data = pd), data.frame(x = c(1, NA, 10))))
