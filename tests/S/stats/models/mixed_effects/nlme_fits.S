# nlme: the iteration's status cases, its length check and its refusal of
# a nested fit; a model linear in its parameters against lme; the methods.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1))
d <- data.frame(x = rep(c(0.25, 0.8, 1.35, 1.9, 2.45, 3), 5), g = rep(c(3, 1, 4, 5, 2), rep(6, 5)))
d$y <- round(c(10, 9, 11, 10.5, 9.5)[d$g] * exp(-c(0.6, 0.5, 0.65, 0.55, 0.62)[d$g] * d$x) +
	0.1 * sin(1:30), 4)
info <- .nlme.info(y ~ a * exp(-k * x), c("a", "k"), c("a", "k"), ~ g, d, na.fail)
L <- matrix(c(0.8, 0, 0.1, 0.2), 2, 2)
ctl <- nlme.control(pnls.max.iter = 200)
z <- .nlme.pnls(c(9, 0.5, double(10)), L, info, ctl)
z$settings[4:5]
# A start at the solution meets the criterion at once.
z2 <- .nlme.pnls(z$parameters, L, info, ctl)
c(status = z2$settings[4], iterations = z2$settings[5], same = all(z2$parameters == z$parameters))
# No iterations allowed, and a minimum step factor above 1.
for(case in list(list(pnls.max.iter = 0), list(pnls.min.factor = 2))) {
	c2 <- ctl
	for(n in names(case)) c2[[n]] <- case[[n]]
	z3 <- .nlme.pnls(c(9, 0.5, double(10)), L, info, c2)
	print(c(status = z3$settings[4], iterations = z3$settings[5],
		unchanged = all(z3$parameters == c(9, 0.5, double(10)))))
}
# The model vector must hold N (1 + q + p) values.
short <- function(th, n) c(th, double(n))
bad <- function(L, info)
{
	.th <- c(9, 0.5, double(10))
	.parameters <- ".th"
	.model <- call("~", call("short", as.name(".th"), 10))
	class(.model) <- "formula"
	.C("setup_nonlin", integer(5), list(.model), as.integer(sys.nframe()))
	.C("do_nlme", .th, double(1), double(1), as.integer(c(2, 2, 30, 5, 0, 30)),
		as.double(c(5, 1/1024, 1e-6, 0, 0, 0)), double(150), as.double(L), as.double(L),
		info$codes, info$sizes, info$offsets, 0, 0:0, 0:0, rep(1:1, 150))
}
r <- try(bad(L, info))
# A model that starts another nlme fit is refused.
nested <- function(a, k, x) {
	nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5))
	a * exp(-k * x)
}
r <- try(nlme(y ~ nested(a, k, x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5)))
# Linear in its parameters: the lme fit, on the growth data of Potthoff and Roy.
ortho <- data.frame(distance = c(26.0, 25.0, 29.0, 31.0, 21.5, 22.5, 23.0, 26.5, 23.0, 22.5, 24.0, 27.5, 25.5, 27.5, 26.5, 27.0, 20.0, 23.5, 22.5, 26.0, 24.5, 25.5, 27.0, 28.5, 22.0, 22.0, 24.5, 26.5, 24.0, 21.5, 24.5, 25.5, 23.0, 20.5, 31.0, 26.0, 27.5, 28.0, 31.0, 31.5, 23.0, 23.0, 23.5, 25.0, 21.5, 23.5, 24.0, 28.0, 17.0, 24.5, 26.0, 29.5, 22.5, 25.5, 25.5, 26.0, 23.0, 24.5, 26.0, 30.0, 22.0, 21.5, 23.5, 25.0, 21.0, 20.0, 21.5, 23.0, 21.0, 21.5, 24.0, 25.5, 20.5, 24.0, 24.5, 26.0, 23.5, 24.5, 25.0, 26.5, 21.5, 23.0, 22.5, 23.5, 20.0, 21.0, 21.0, 22.5, 21.5, 22.5, 23.0, 25.0, 23.0, 23.0, 23.5, 24.0, 20.0, 21.0, 22.0, 21.5, 16.5, 19.0, 19.0, 19.5, 24.5, 25.0, 28.0, 28.0), age = rep(c(8, 10, 12, 14), 27), Subject = c("M1", "M1", "M1", "M1", "M2", "M2", "M2", "M2", "M3", "M3", "M3", "M3", "M4", "M4", "M4", "M4", "M5", "M5", "M5", "M5", "M6", "M6", "M6", "M6", "M7", "M7", "M7", "M7", "M8", "M8", "M8", "M8", "M9", "M9", "M9", "M9", "M10", "M10", "M10", "M10", "M11", "M11", "M11", "M11", "M12", "M12", "M12", "M12", "M13", "M13", "M13", "M13", "M14", "M14", "M14", "M14", "M15", "M15", "M15", "M15", "M16", "M16", "M16", "M16", "F1", "F1", "F1", "F1", "F2", "F2", "F2", "F2", "F3", "F3", "F3", "F3", "F4", "F4", "F4", "F4", "F5", "F5", "F5", "F5", "F6", "F6", "F6", "F6", "F7", "F7", "F7", "F7", "F8", "F8", "F8", "F8", "F9", "F9", "F9", "F9", "F10", "F10", "F10", "F10", "F11", "F11", "F11", "F11"))
for(m in c("ML", "RML")) {
	f1 <- nlme(distance ~ b0 + b1 * age, fixed = b0 + b1 ~ 1, cluster = ~ Subject, data = ortho,
		start = c(b0 = 15, b1 = 0.5), est.method = m)
	f2 <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho, est.method = m)
	print(c(fixef = near(fixef(f1), fixef(f2), 1e-6), re.cov = near(f1$re.cov, f2$re.cov, 1e-6),
		sigma = near(f1$sigma, f2$sigma, 1e-6), loglik = near(logLik(f1), logLik(f2), 1e-6),
		ranef = near(ranef(f1), ranef(f2), 1e-6), fitted = near(fitted(f1), fitted(f2), 1e-6),
		resid = near(residuals(f1), residuals(f2), 1e-6)))
}
fit <- nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, random = a ~ 1, cluster = ~ g, data = d,
	start = c(a = 9, k = 0.5))
fit
summary(fit)
round(coef(fit), 4)
round(ranef(fit), 4)
near(fitted(fit) + residuals(fit), d$y, 1e-12)
r <- try(nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, random = c ~ 1, cluster = ~ g, data = d,
	start = c(a = 9, k = 0.5)))
r <- try(nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9)))
# A top-level call prints its fit.
nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, random = a ~ 1, cluster = ~ g, data = d,
	start = c(a = 9, k = 0.5), re.structure = "identity")
# Errors: an unknown argument or structure, a fixed formula other than ~ 1,
# missing model values, no rows.
r <- try(nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5), bogus = 1))
r <- try(nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5),
	re.structure = "foo"))
r <- try(nlme(y ~ a * exp(-k * x) + NA, fixed = a + k ~ 1, cluster = ~ g, data = d, start = c(a = 9, k = 0.5)))
r <- try(nlme(y ~ a * exp(-k * x), fixed = a + k ~ 1, cluster = ~ g, data = d[0, ], start = c(a = 9, k = 0.5)))
