# lmRob as users call it: the MM fit of Brownlee's stackloss data at three
# efficiencies, a line with vertical outliers (6, 13) and bad leverage
# points (4, 10), the methods, the three initial searches, reproducibility,
# and the refusals of bad input.
stack <- cbind(Air.Flow = c(80, 80, 75, 62, 62, 62, 62, 62, 58, 58, 58, 58, 58, 58, 50, 50, 50, 50, 50, 56, 70), Water.Temp = c(27, 27, 25, 24, 22, 23, 24, 24, 23, 18, 18, 17, 18, 19, 18, 18, 19, 19, 20, 20, 20), Acid.Conc. = c(89, 88, 90, 87, 87, 87, 93, 93, 87, 80, 89, 88, 82, 93, 89, 86, 72, 79, 80, 82, 91))
stack.df <- data.frame(stack, Loss = c(42, 37, 37, 28, 18, 18, 19, 20, 15, 14, 14, 13, 11, 12, 8, 7, 8, 8, 9, 15, 15))
# The defaults (optimal losses, 90% efficiency) give the published
# -37.65, 0.7977, 0.5773, -0.0671 with scale 1.837.
f <- lmRob(Loss ~ ., data = stack.df)
f
summary(f)
# Days 1, 3, 4 and 21 lie beyond 3c scales and the others within 2c, at
# every efficiency from 85% to 95%: the fit is least squares on the other
# seventeen, the same at each.
which(weights(f) == 0)
all(weights(f)[-c(1, 3, 4, 21)] == 1)
max(abs(coef(f) - qr.coef(qr(cbind(1, stack[-c(1, 3, 4, 21), ])), stack.df$Loss[-c(1, 3, 4, 21)]))) < 1e-8
for(e in c(0.85, 0.95)) {
	g <- lmRob(Loss ~ ., data = stack.df, robust.control = lmRob.robust.control(efficiency = e))
	print(signif(c(coef(g), scale = g$scale), 4))
}
g <- lmRob(Loss ~ ., data = stack.df, robust.control = lmRob.robust.control(weight = c("Bisquare", "Bisquare")))
signif(c(coef(g), scale = g$scale), 4)
# The line: the outliers get weight 0 and the fit follows the other ten.
u <- c(3.81, 7.24, 3.22, 25.0, 7.4, 4.58, 2.08, 0.03, 7.84, 27.5, 0.15, 3.44, 1.7, 0.49)
v <- c(8.93, 15.31, 7.9, 3.0, 15.7, 25.46, 5.22, 1.39, 16.91, 2.0, 1.75, 8.08, -7.36, 2.11)
line <- data.frame(u = u, v = v)
f <- lmRob(v ~ u, data = line)
f
f$initial$alg
f$initial$subset
signif(f$initial$coefficients, 6)
signif(f$initial$scale, 6)
summary(f)
round(weights(f), 3)
ok <- weights(f) > 0
max(abs(coef(f) - qr.coef(qr(cbind(1, u[ok])), v[ok]))) < 1e-8
max(abs(fitted(f) + residuals(f) - v)) < 1e-12
predict(f, data.frame(u = c(0, 10)))
# A factor in the model and new data for it; a fit without intercept.
line$g <- factor(rep(c("a", "b"), 7))
fg <- lmRob(v ~ u + g, data = line)
formula(fg)
signif(coef(fg), 5)
predict(fg, data.frame(u = c(1, 2), g = factor(c("a", "b"))))
signif(coef(lmRob(v ~ u - 1, data = line)), 5)
# The three searches end in the same MM fit; the genetic one repeats under
# set.seed and the random one always draws the same stream.
ex <- lmRob(v ~ u, data = line, robust.control = lmRob.robust.control(initial.alg = "Exhaustive"))
ra <- lmRob(v ~ u, data = line, nrep = 200, robust.control = lmRob.robust.control(initial.alg = "Random"))
set.seed(5)
ge <- lmRob(v ~ u, data = line, robust.control = lmRob.robust.control(initial.alg = "Genetic"))
c(ex$initial$alg, ra$initial$alg, ge$initial$alg)
max(abs(coef(ra) - coef(ex)), abs(coef(ge) - coef(ex))) < 1e-5
ra2 <- lmRob(v ~ u, data = line, nrep = 200, robust.control = lmRob.robust.control(initial.alg = "Random"))
identical(coef(ra2), coef(ra))
set.seed(5)
ge2 <- lmRob(v ~ u, data = line, genetic.control = list(popsize = 20))
set.seed(5)
ge3 <- lmRob(v ~ u, data = line, genetic.control = list(popsize = 20))
c(ge2$initial$alg, identical(coef(ge2), coef(ge3)))
# Rows of weight 0 are left out; weights scale the rows of the fit.
w01 <- c(1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1)
fw <- lmRob(v ~ u, data = line, weights = w01)
fs <- lmRob(v ~ u, data = line, subset = w01 > 0)
c(max(abs(coef(fw) - coef(fs))) < 1e-10, all(weights(fw)[c(3, 8)] == 0))
# Bad input is refused with the reason.
v2 <- v
v2[3] <- NA
r <- try(lmRob(v2 ~ u))
f2 <- lmRob(v2 ~ u, na.action = na.omit)
length(residuals(f2))
r <- try(lmRob(v[1:2] ~ u[1:2]))
w <- rep(1, 14)
# a constant column beside the intercept is aliased: its coefficient is NA
fa <- lmRob(v ~ u + w)
c(is.na(coef(fa)[3]), all(abs(coef(fa)[1:2] - coef(lmRob(v ~ u))) < 1e-8), fa$rank)
r <- try(lmRob(v ~ u, robust.control = lmRob.robust.control(efficiency = 1.2)))
r <- try(lmRob.robust.control(initial.alg = "Fast"))
r <- try(lmRob.robust.control(weight = "Huber"))
r <- try(lmRob.robust.control(mxf = 0))
r <- try(lmRob(v ~ u, genetic.control = list(size = 3)))
r <- try(lmRob(v ~ u, bogus = 3))
r <- try(lmRob(v ~ u, nrep = 0, robust.control = lmRob.robust.control(initial.alg = "Random")))
r <- try(lmRob(v ~ u, x = "yes"))
# M-regression with Huber and bisquare weights, the scale re-estimated.
h <- rreg(u, v)
h
round(h$weights[c(4, 6, 10, 13)], 3)
b <- rreg(u, v, method = "bisquare", init = coef(f))
max(abs(coef(b) - coef(f))) < 0.01
r <- try(rreg(u, v, method = "andrews"))
# The loss functions over vectors: NA stays, Inf takes the limit, the
# shape of x is kept.
x <- c(-4, -2.5, 0, 1, NA, 2.5, Inf)
psi.weight(x, 2, 3)
rho.weight(x, 2, 3)
psp.weight(x, 3, 1.345)
rho.weight(x, 3, 1.345)
chi.weight(x)
psi.weight(matrix(c(1.5, 2.5, 3.5, 4.5), 2), 1, 1)
r <- try(psi.weight(x, 4))
r <- try(rho.weight("a"))
r <- try(chi.weight(x, 1, -1))
{
	# The limit of the final iteration and an exact fit are reported.
	s <- lmRob(Loss ~ ., data = stack.df, robust.control = lmRob.robust.control(mxf = 1))
	print(s$converged)
	e <- lmRob(y ~ x, data = data.frame(x = 1:9, y = c(3, 5, 7, 9, 11, 13, 15, 40, -3)))
	print(c(coef(e), scale = e$scale))
	print(summary(e))
}
