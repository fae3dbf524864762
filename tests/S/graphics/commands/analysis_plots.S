# The numbers behind the plots of an analysis, and the errors of their
# arguments; the pictures themselves are read back by analysis_render.py.
# ppoints: a count, or a sample whose length is taken
ppoints(3)
ppoints(12)[c(1, 12)]
ppoints(c(5, 1, 4, 2))
ppoints(numeric(0))
# qqnorm without a plot: the points in the order of the data, missing
# values dropped; datax puts the data on x
qqnorm(c(3, NA, 1, 2), plot = F)
qqnorm(c(3, 1, 2), datax = T, plot = F)$x
# boxplot of a formula over a data frame: a box for each level, in the
# order of the levels, with their names
d <- data.frame(y = c(4, 1, 3, 2, 6, 5, 7), g = factor(c("b", "a", "b", "a", "c", "c", "c")))
z <- boxplot(y ~ g, data = d, plot = F)
z$names
z$n
boxplot(y ~ g, data = d, plot = F, names = c("A", "B", "C"))$names
# each error names the call and the argument
cases <- list(
	quote(ppoints(-1)),
	quote(qqnorm("a")),
	quote(qqline(c(NA, NA))),
	quote(qqplot(1:3)),
	quote(boxplot(~ g, data = d)),
	quote(boxplot(y ~ g, data = 1:3)),
	quote(boxplot(1:5, data = d)),
	quote(ar(1:20 + sin(1:20), plot = "yes")),
	quote(identify(1:3, 1:3, atpen = NA)),
	quote(identify(1:3, 1:3, pos = c(T, F))),
	quote(plot.tree(list(a = 1))))
for(e in cases) r <- try(eval(e))
# two factors: a box for each combination that has values
d$h <- c(1, 1, 2, 2, 1, 1, 2)
boxplot(y ~ g + h, data = d, plot = F)$names
