# Renamed columns of a data frame: the new names are the only names, for
# the model frame, $, [[, with-style evaluation, attach and dput alike.
d <- data.frame(a = c(1, 2, 3, 4), b = c(2, 5, 7, 12))
e <- d
names(e) <- c("b", "a")
coef(lm(b ~ a, data = e))
c(e$b, e[["a"]])
eval(Quote(b - a), e)
f <- d
names(f) <- c("u", "v")
coef(lm(v ~ u, data = f))
f$u
g <- d
dimnames(g)[[2]] <- c("b", "a")
coef(lm(b ~ a, data = g))
dimnames(g) <- list(c("w", "x", "y", "z"), c("p", "q"))
g$q
row.names(g)
h <- d
h[, "c"] <- c(0, 1, 0, 1)
h["d"] <- 4:1
names(h)
coef(lm(d ~ c, data = h))
k <- cbind(d, z = c(9, 8, 7, 6))
names(k) <- c("z", "b", "a")
coef(lm(a ~ z, data = k))
m <- merge(d, data.frame(a = c(1, 2, 3, 4), w = c(1, 0, 1, 1)))
names(m) <- c("x", "y", "w")
coef(lm(y ~ x, data = m))
attr(e, "names") <- c("s", "t")
e$s
dput(e)
attach(data.frame(a = 1:3, b = 4:6))
objects(2)
b - a
detach(2)
attach(f)
objects(2)
detach(2)
