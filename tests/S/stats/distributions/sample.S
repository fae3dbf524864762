# Sampling: the draws after set.seed(0) (worked out from the generator's
# definition by tests/unit/stats/distributions/golden/make_variates.py), weights left
# as they were, permutations, and a sample of size 0 not touching the seed.
set.seed(0)
sample(5)
sample(10, 3, replace = T)
sample(c("a", "b", "c"), 5, replace = T, prob = c(0.5, 0.3, 0.2))
sample(4, 3, prob = c(0.1, 0.2, 0.3, 0.4))
w <- c(0.5, 0.5)
x <- sample(2, 4, T, w)
w
sort(sample(10))
sort(sample(c(10, 20, 30)))
s <- .Random.seed
sample(5, 0)
all(.Random.seed == s)
sample(1, 3, T, 1)
