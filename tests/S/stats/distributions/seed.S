# The generator as users see it: set.seed, the seed object, the same draws
# from the same seed, and an assigned seed taking effect at once.
set.seed(0)
.Random.seed
x <- runif(3)
x * 2^31
set.seed(0)
all(runif(3) == x)
.Random.seed
s <- .Random.seed
y <- rnorm(4)
.Random.seed <- s
all(rnorm(4) == y)
set.seed(12)
runif(2, 5, c(6, 10))
length(runif(c(5, 7, 9)))
runif(0)
