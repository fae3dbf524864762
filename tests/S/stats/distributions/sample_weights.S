# Weights sample cannot draw by are errors naming prob, with and without
# replacement (a negative weight made the draws without replacement redraw
# for ever); usable weights, huge or with zeros, still draw.
bad <- list(c(-1, 1, 1), c(0, 0, 0), c(NA, 1, 1), c(Inf, 1, 1), c(1, -Inf, 1), c(1, 1),
	c(1, 1, 1, 1), c(NaN, 1, 1), "a")
for(p in bad) {
	e <- try(sample(3, 2, prob = p))
	e <- try(sample(3, 2, replace = T, prob = p))
}
set.seed(3)
sort(sample(3, 3, prob = c(1e308, 1e308, 1e308)))
sample(3, 4, replace = T, prob = c(0, 2, 0))
sample(c("a", "b"), 1, prob = c(0, 1))
# Weights with names or dimensions are numbers too.
sample(2, 1, prob = matrix(c(0, 1), 1))
sample(2, 1, prob = c(a = 0, b = 1))
