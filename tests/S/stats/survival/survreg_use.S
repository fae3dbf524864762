# survreg as users call it: a fixed scale
# (the Rayleigh is the Weibull at scale 1/2; fixing the fitted scale gives
# back the free fit), quantiles that the distribution functions take back
# to their probabilities, the residual types, an aliased column, and the
# inputs it refuses, each with the next fit working.
sd1 <- data.frame(t = c(5, 3, 8, 2, 9, 4, 12, 7, 6, 1.5, 10, 2.5), s = c(1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0),
	x = c(1.5, 2, 3, 1, 0, 2, 3.5, 1, 2.5, 0.5, 4, 1), g = factor(c("a", "b", "a", "b", "a", "b", "a", "b",
	"a", "b", "a", "b")))
fw <- survreg(Surv(t, s) ~ x, data = sd1, scale = 0.5)
fr <- survreg(Surv(t, s) ~ x, data = sd1, dist = "rayleigh")
c(all.equal(fw$coefficients, fr$coefficients), fr$fixed.scale)
fr$scale
f <- survreg(Surv(t, s) ~ x + g, data = sd1)
ff <- survreg(Surv(t, s) ~ x + g, data = sd1, scale = f$scale)
c(max(abs(ff$coefficients - f$coefficients)) < 1e-6, abs(ff$loglik[2] - f$loglik[2]) < 1e-9, ncol(ff$var))
ff
# quantiles: the distribution function at each is its probability
q <- predict(f, type = "quantile", p = c(0.1, 0.5, 0.9))
lp <- predict(f, type = "lp")
max(abs(pweibull(q, 1/f$scale, rep(exp(lp), 3)) - rep(c(0.1, 0.5, 0.9), rep(12, 3))))
fl <- survreg(Surv(t, s) ~ x, data = sd1, dist = "lognormal")
max(abs(plnorm(predict(fl, type = "quantile", p = 0.25), predict(fl, type = "lp"), fl$scale) - 0.25))
c(max(abs(predict(f) - exp(lp))), max(abs(predict(f, newdata = sd1[1:3, ]) - predict(f)[1:3])))
predict(f, newdata = data.frame(x = c(0, 2), g = factor(c("a", "b"))), type = "lp")
# residuals: all exact log-normal rows have working residuals log t - eta;
# dfbeta columns sum to 0 at the maximum (so does the score)
fe <- survreg(Surv(t, rep(1, 12)) ~ x, data = sd1, dist = "lognormal")
max(abs(residuals(fe, "working") - (log(sd1$t) - predict(fe, type = "lp"))))
max(abs(residuals(f, "response") - (sd1$t - predict(f))))
db <- residuals(f, "dfbeta")
c(dim(db), max(abs(apply(db, 2, sum))) < 1e-6)
round(residuals(f, "deviance"), 4)
# an aliased column: NA coefficient, the rest fitted
sd1$x2 <- 2 * sd1$x
fa <- survreg(Surv(t, s) ~ x + x2, data = sd1)
c(fa$coefficients[3], all.equal(fa$coefficients[1:2], survreg(Surv(t, s) ~ x, data = sd1)$coefficients))
# weights of 1 are no weights; a scale per stratum, its quantiles taking
# each row's own scale
sd1$w <- rep(1, 12)
fw <- survreg(Surv(t, s) ~ x, data = sd1, weights = w)
c(max(abs(fw$coefficients - survreg(Surv(t, s) ~ x, data = sd1)$coefficients)) < 1e-6, fw$n)
fs <- survreg(Surv(t, s) ~ x + strata(g), data = sd1)
qs <- predict(fs, type = "quantile", p = 0.5)
sc <- fs$scale[as.integer(sd1$g)]
max(abs(pweibull(qs, 1/sc, exp(predict(fs, type = "lp"))) - 0.5))
summary(fs)
# an NA time is left out
sd2 <- sd1
sd2$t[2] <- NA
survreg(Surv(t, s) ~ x, data = sd2)$n
r <- try(survreg(Surv(t, s) ~ x, data = sd1, dist = "gompertz"))
r <- try(survreg(Surv(t, s) ~ x, data = sd1, scale = -1))
r <- try(survreg(Surv(t, s) ~ x, data = sd1, dist = "exponential", scale = 2))
r <- try(survreg(Surv(t, rep(0, 12)) ~ x, data = sd1))
r <- try(survreg(Surv(t - 6, s) ~ x, data = sd1))
r <- try(survreg(Surv(t, t + 1, s) ~ x, data = sd1))
r <- try(survreg(Surv(t, s) ~ x + strata(g), data = sd1, scale = 2))
r <- try(survreg(Surv(t, s) ~ x, data = sd1, weights = rep(-1, 12)))
r <- try(survreg(Surv(t, s) ~ x, data = sd1, init = c(1, 2, 3, 4)))
r <- try(survreg(Surv(t, t + 1, c(0, 1, 2, 3, 4, 1, 1, 1, 0, 1, 1, 0), type = "interval") ~ x, data = sd1))
r <- try(coxph(Surv(t, s, type = "left") ~ x, data = sd1))
survreg(Surv(t, s) ~ x, data = sd1, dist = "loglogistic")$loglik
Surv(c(1, 2, 3, 4), c(2, 2, 5, 4), c(0, 1, 3, 2), type = "interval")
Surv(c(1, 2, 3), c(1, 0, 1), type = "left")
{
	f1 <- survreg(Surv(t, s) ~ x, data = sd1, control = survreg.control(maxiter = 1))
	f1$flag
}
