# A data frame in apply, split, duplicated, unique, scale and dist works
# as the matrix or the rows it stands for.
d <- data.frame(a = 1:3, b = c(2.5, 3.5, 4.5))
apply(d, 2, mean)
apply(d, 1, sum)
sweep(d, 2, c(1, 2))
e <- data.frame(x = c(1, 2, 3, 4, 5), g = c("u", "v", "u", "v", "u"))
s <- split(e, e$g)
names(s)
s$u
s$v
split(e$x, e$g)
r <- data.frame(p = c(1, 2, 1), q = c("a", "b", "a"))
duplicated(r)
unique(r)
scale(d)
x <- data.frame(u = c(0, 3, 0), v = c(0, 4, 1))
as.matrix(dist(x))
as.matrix(dist(as.matrix(x)))
