# nlme's methods at new data: predict at levels 0 and 1 (a model linear in
# its parameters predicts as lme does), a cluster the fit has not seen,
# anova of two nested fits and the intervals of the fixed effects.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1), na.rm = T) && all(is.na(a) == is.na(b))
ortho <- data.frame(distance = c(26.0, 25.0, 29.0, 31.0, 21.5, 22.5, 23.0, 26.5, 23.0, 22.5, 24.0, 27.5, 25.5, 27.5, 26.5, 27.0, 20.0, 23.5, 22.5, 26.0, 24.5, 25.5, 27.0, 28.5, 22.0, 22.0, 24.5, 26.5, 24.0, 21.5, 24.5, 25.5, 23.0, 20.5, 31.0, 26.0, 27.5, 28.0, 31.0, 31.5, 23.0, 23.0, 23.5, 25.0, 21.5, 23.5, 24.0, 28.0, 17.0, 24.5, 26.0, 29.5, 22.5, 25.5, 25.5, 26.0, 23.0, 24.5, 26.0, 30.0, 22.0, 21.5, 23.5, 25.0, 21.0, 20.0, 21.5, 23.0, 21.0, 21.5, 24.0, 25.5, 20.5, 24.0, 24.5, 26.0, 23.5, 24.5, 25.0, 26.5, 21.5, 23.0, 22.5, 23.5, 20.0, 21.0, 21.0, 22.5, 21.5, 22.5, 23.0, 25.0, 23.0, 23.0, 23.5, 24.0, 20.0, 21.0, 22.0, 21.5, 16.5, 19.0, 19.0, 19.5, 24.5, 25.0, 28.0, 28.0), age = rep(c(8, 10, 12, 14), 27), Subject = c("M1", "M1", "M1", "M1", "M2", "M2", "M2", "M2", "M3", "M3", "M3", "M3", "M4", "M4", "M4", "M4", "M5", "M5", "M5", "M5", "M6", "M6", "M6", "M6", "M7", "M7", "M7", "M7", "M8", "M8", "M8", "M8", "M9", "M9", "M9", "M9", "M10", "M10", "M10", "M10", "M11", "M11", "M11", "M11", "M12", "M12", "M12", "M12", "M13", "M13", "M13", "M13", "M14", "M14", "M14", "M14", "M15", "M15", "M15", "M15", "M16", "M16", "M16", "M16", "F1", "F1", "F1", "F1", "F2", "F2", "F2", "F2", "F3", "F3", "F3", "F3", "F4", "F4", "F4", "F4", "F5", "F5", "F5", "F5", "F6", "F6", "F6", "F6", "F7", "F7", "F7", "F7", "F8", "F8", "F8", "F8", "F9", "F9", "F9", "F9", "F10", "F10", "F10", "F10", "F11", "F11", "F11", "F11"))
f1 <- nlme(distance ~ b0 + b1 * age, fixed = b0 + b1 ~ 1, cluster = ~ Subject, data = ortho,
	start = c(b0 = 15, b1 = 0.5))
f2 <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho, est.method = "ML")
new <- data.frame(age = c(9, 11, 13, 8.5), Subject = c("M3", "F10", "M3", "X1"))
c(level0 = near(predict(f1, new, level = 0), predict(f2, new, level = 0), 1e-6),
	level1 = near(predict(f1, new), predict(f2, new), 1e-6),
	unseen = is.na(as.vector(predict(f1, new))[4]), at.data = near(predict(f1, ortho), fitted(f1), 1e-10))
f3 <- nlme(distance ~ b0 + b1 * age, fixed = b0 + b1 ~ 1, random = b0 ~ 1, cluster = ~ Subject,
	data = ortho, start = c(b0 = 15, b1 = 0.5))
f4 <- lme(distance ~ age, random = ~ 1, cluster = ~ Subject, data = ortho, est.method = "ML")
a1 <- anova(f3, f1)
a2 <- anova(f4, f2)
c(logLik = near(a1$logLik, a2$logLik, 1e-6), ratio = near(a1$L.Ratio, a2$L.Ratio, 1e-4),
	df = all(a1$df == a2$df))
i1 <- intervals(f1)
c(dim = all(dim(i1) == c(2, 3)), est = near(i1[, 2], fixef(f1), 1e-12),
	symmetric = near(i1[, 3] - i1[, 2], i1[, 2] - i1[, 1], 1e-10))
r <- try(anova(f1, f2))
r <- try(predict(f1, level = 0))
