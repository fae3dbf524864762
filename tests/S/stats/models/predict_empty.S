# predict at new data of no rows gives a prediction of no values for every
# kind of fit, where the model matrix refused a frame without rows.
d <- data.frame(x = 1:12, y = c(1.2, 2.3, 2.9, 4.1, 5.2, 5.8, 7.1, 8.3, 8.8, 10.2, 11.5, 11.9),
	yb = c(0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1), g = rep(c("a", "b", "c"), 4), e = rep(c(1, 2), 6))
nd <- d[integer(0), ]
fits <- list(lm = lm(y ~ x, d), poly = lm(y ~ poly(x, 2), d), factor = lm(y ~ x + g, d),
	offset = lm(y ~ x + offset(e), d), aov = aov(y ~ g, d),
	glm = glm(yb ~ x, family = binomial, data = d), glm.offset = glm(y ~ x, family = poisson, data = d, offset = log(e)),
	gam = gam(y ~ s(x), data = d), loess = loess(y ~ x, data = d), tree = tree(y ~ x, data = d),
	lme = lme(y ~ x, random = ~ 1 | g, data = d),
	nlme = nlme(y ~ a + b * x, fixed = a + b ~ 1, random = a ~ 1, cluster = ~ g, data = d, start = c(a = 0, b = 1)),
	survreg = survreg(Surv(y, yb) ~ x, data = d))
sapply(fits, function(f, nd) length(predict(f, nd)), nd)
# The other forms of the prediction, empty alike.
c(lm.se = length(predict(fits$lm, nd, se.fit = T)$se.fit), glm.response = length(predict(fits$glm, nd, type = "response")),
	glm.se = length(predict(fits$glm, nd, se.fit = T)$se.fit), gam.se = length(predict(fits$gam, nd, se.fit = T)$se.fit),
	loess.se = length(predict(fits$loess, nd, se.fit = T)$se.fit), lme.0 = length(predict(fits$lme, nd, level = 0)),
	tree.where = length(predict(fits$tree, nd, type = "where")))
dim(predict(fits$factor, nd, type = "terms"))
