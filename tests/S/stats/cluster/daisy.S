# daisy as users call it: Euclidean and Manhattan dissimilarities equal to
# dist's, Gower's coefficient on mixed data with a missing value against
# make_references.py, a pair with no common variable, the conversions and
# the mistakes.
x <- rbind(c(1, 2, 3), c(4, 6, 3), c(0, 0, 1), c(1, 1, 1))
d <- daisy(x)
d
# dist works in single precision
max(abs(unclass(d) - unclass(dist(x)))) < 1e-6
unclass(daisy(x, metric = "manhattan"))
as.matrix(daisy(x, "man"))
# stand: each column by its mean absolute deviation (1.25, 1.875, 1)
unclass(daisy(x, stand = T))[1:3]
summary(d)
df <- data.frame(num = c(1, 3.5, NA, 7, 2, 4), nom = factor(c("a", "b", "a", "c", "b", "a")),
	asy = c(0, 1, 0, 1, 0, NA), sym = c(1, 0, 0, 1, 1, 0))
g <- daisy(df, type = list(asymm = "asy", symm = 4))
gower <- c(0.8541666666666667, 0.5, 0.75, 0.3888888888888889, 0.5, 0.6666666666666666,
	0.6458333333333334, 0.5625, 0.3611111111111111, 1.0, 1.0, 0.0, 0.7083333333333334,
	0.8333333333333334, 0.7777777777777777)
max(abs(unclass(g) - gower)) < 1e-15
attr(g, "Metric")
# asy as symmetric: the pair (1, 3) of zeros now agrees
unclass(daisy(df, type = list(symm = c("asy", "sym"))))[2]
# objects 1 and 2 share no variable: NA and a warning
y <- rbind(c(1, NA), c(NA, 2), c(3, 4))
print(dy <- daisy(y))
r <- try(pam(y, 2))
r <- try(agnes(dy, diss = T))
# to and from dist
oldClass(as.dist(d))
e <- as.dissimilarity(dist(x))
oldClass(e)
max(abs(unclass(e) - unclass(d))) < 1e-6
r <- try(daisy(x, metric = "max"))
r <- try(daisy(df, type = list(asymm = "num")))
r <- try(daisy(df, type = list(foo = 1)))
r <- try(daisy(df, type = list(symm = "none")))
r <- try(daisy(matrix(c(1, 1, 2, 3), 2), stand = T))
# Without row names the objects are known by their numbers: no labels are
# made up, and pam's medoids from the dissimilarities are those numbers.
X <- cbind(c(1, 1.2, 0.9, 5, 5.3, 4.8), c(2, 2.1, 1.8, 7, 6.9, 7.4))
attr(daisy(X), "Labels")
pam(daisy(X), 2, diss = T)$medoids
dimnames(X) <- list(c("a", "b", "c", "d", "e", "f"), NULL)
pam(daisy(X), 2, diss = T)$medoids
