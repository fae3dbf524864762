# What a user is told when a statistics call cannot be carried out: the
# call they made, the argument and what is wrong with it; never a compiled
# routine's name, an internal error number or a block of their data.  Fits
# that have no answer refuse (or give NA with a warning naming the cause)
# rather than return numbers.
set.seed(1)
x <- 1:20
y <- c(3.1, 4.2, 5.8, 6.1, 8.3, 9.9, 10.2, 12.5, 13.1, 15.8, 16.2, 17.9, 19.5, 20.1, 22.8, 23.2, 25.9,
	26.1, 28.4, 29.9)
d <- data.frame(x = x, y = y, g = rep(1:4, 5))
yinf <- y
yinf[3] <- Inf
xna <- x
xna[4] <- NA
cases <- list(
	lm.inf = quote(lm(yinf ~ x)),
	lm.zero.weights = quote(lm(y ~ x, weights = rep(0, 20))),
	lm.unknown.variable = quote(lm(y ~ zz, data = d)),
	lm.subset.past.end = quote(lm(y ~ x, subset = 100:200)),
	lm.missing = quote(lm(y ~ xna)),
	glm.subset.past.end = quote(glm(y ~ x, data = d, subset = c(1, 25))),
	gam.df = quote(gam(y ~ s(x, df = 100))),
	loess.span = quote(loess(y ~ x, span = Inf)),
	loess.small.span = quote(loess(y ~ x, span = 0.1)),
	loess.degree = quote(loess(y ~ x, degree = 3)),
	gam.lo.span = quote(gam(y ~ lo(x, span = 0.01))),
	lme.collinear = quote(lme(y ~ x + I(2 * x), random = ~ 1, cluster = ~ g, data = d)),
	nls.start = quote(nls(y ~ a * x, start = list(a = NA))),
	spectrum.constant = quote(spectrum(rep(1, 10), plot = F)),
	acf.empty = quote(acf(numeric(0))),
	acf.character = quote(acf(letters)),
	rts.frequency = quote(rts(1:10, frequency = Inf)),
	survfit.empty = quote(survfit(Surv(numeric(0), numeric(0)) ~ 1)),
	diana.missing = quote(diana(matrix(NA, 3, 2))),
	glm.family = quote(glm(y ~ x, family = "nonsense")),
	t.test.mu = quote(t.test(y, mu = c(1, 2))),
	t.test.character = quote(t.test(y, c("a", "b", "c"))),
	wilcox.character = quote(wilcox.test(x, letters[1:3])),
	wilcox.mu = quote(wilcox.test(y, mu = "a")),
	ks.unknown = quote(ks.test(y, "pnrom")),
	chisq.character = quote(chisq.test(matrix(c("a", "b", "c", "d"), 2))))
for(k in names(cases)) {
	cat(k, ": ", sep = "")
	r <- try(eval(cases[[k]]))
	if(!inherits(r, "Error")) cat("(no error)\n")
}
# A constant covariate has no coefficient: NA with a warning that names it.
tt <- c(5, 8, 2, 9, 4, 7, 3, 6)
st <- c(1, 1, 0, 1, 1, 0, 1, 1)
z1 <- c(0.5, 1.2, -0.3, 0.8, 1.1, -0.6, 0.2, 0.9)
{
	fit <- coxph(Surv(tt, st) ~ z1 + rep(1, 8))
	print(coef(fit))
}
