# nlme with a dosing model: the dose rows have no response, stay in the
# model's record and are left out of the fit, which is that of the same
# model in closed form on the observation rows alone.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1))
tm <- c(0, 1, 2, 4, 8, 12)
s <- rep(c(1, 2, 3, 4, 5, 6), rep(6, 6))
lv <- log(10) + c(0.1, -0.2, 0.05, 0.15, -0.1, 0)[s]
lcl <- log(2) + c(0, 0.02, -0.03, 0.01, 0.03, -0.02)[s]
time <- rep(tm, 6)
conc <- round(100 / exp(lv) * exp(-exp(lcl - lv) * time) * (1 + 0.02 * cos(1:36)), 4)
conc[time == 0] <- NA
dose <- ifelse(time == 0, 100, NA)
pk <- data.frame(Subject = s, time = time, dose = dose, conc = conc)
f1 <- nlme(conc ~ one.comp.first(Subject, time, dose, exp(lV), exp(lCl)), fixed = lV + lCl ~ 1,
	random = lV ~ 1, cluster = ~ Subject, data = pk, start = c(lV = 2, lCl = 0.5))
obs <- pk[!is.na(pk$conc), ]
f2 <- nlme(conc ~ 100 / exp(lV) * exp(-exp(lCl - lV) * time), fixed = lV + lCl ~ 1,
	random = lV ~ 1, cluster = ~ Subject, data = obs, start = c(lV = 2, lCl = 0.5))
c(fixef = near(fixef(f1), fixef(f2), 1e-6), ranef = near(ranef(f1), ranef(f2), 1e-6),
	sigma = near(f1$sigma, f2$sigma, 1e-6), loglik = near(logLik(f1), logLik(f2), 1e-6),
	fitted = near(fitted(f1), fitted(f2), 1e-6), rows = all(names(fitted(f1)) == row.names(obs)),
	N = f1$dims$N == 30)
round(fixef(f1), 3)
