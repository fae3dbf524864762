# lapply: a list named as X; a NULL value stays a component.
lapply(list(a = 1:3, b = "x"), length)
lapply(1:2, function(i) if(i == 2) NULL else i)
lapply(c(2, 3), "-", 1)
# sapply: single values make a vector, longer ones of one length the
# columns of a matrix, mixed lengths stay a list.
sapply(1:3, function(i) i^2)
sapply(c("ab", "cde"), nchar)
sapply(list(u = 1:4, v = c(2, 8)), mean)
sapply(1:3, function(i) c(min = i, max = i^2))
sapply(1:3, function(i) 1:i)
sapply(1:2, function(i) i, simplify = F)
sapply(character(0), nchar)
# unlist names: prefixes, numbered without inner names, joined by a point.
unlist(list(a = 1:2, b = 3, c = list(d = 4, 5)))
unlist(list(a = list(b = 1:2, c = "z")))
unlist(list(1:2, 3), use.names = F)
# apply over rows, columns and cells; values of one length make columns.
m <- matrix(1:6, 2, dimnames = list(c("a", "b"), c("x", "y", "z")))
apply(m, 1, sum)
apply(m, 2, sum)
apply(matrix(1:6, 2), 1, sum)
apply(m, 2, range)
apply(m, 1, function(r) r * 10)
apply(m, c(1, 2), function(v) v + 1)
apply(matrix(1:4, 2), 1, function(r) 1:r[1])
apply(array(1:12, c(2, 3, 2)), 3, sum)
apply(array(1:12, c(2, 3, 2)), c(1, 3), sum)
# sweep: each column (row) less (plus) its statistic.
sweep(m, 2, c(1, 2, 3))
sweep(m, 1, c(10, 20), "+")
sweep(m, 2, apply(m, 2, sum), "/")
# tapply: one factor gives a named vector, two a matrix with NA where a
# cell has no values; without FUN the cell of each value.
tapply(c(1, 2, 3, 4, 5), c("b", "a", "b", "a", "c"), sum)
tapply(1:6, list(c(1, 1, 2, 2, 1, 1), c("p", "q", "p", "p", "p", "p")), sum)
tapply(1:4, c(1, 1, 2, 2), range)
tapply(1:4, list(c(1, 1, 2, 2), c("u", "v", "u", "v")))
# mapply: elementwise over its arguments, the shorter recycled.
mapply(function(x, y) x + y, 1:3, 4:6)
mapply(rep, 1:3, 3:1)
mapply(function(a, b) paste(a, b), c(u = "a", v = "b"), "z")
mapply(function(x, p) x^p, 1:3, MoreArgs = list(p = 2))
# split and unsplit are inverse.
g <- c("a", "b", "a", "b", "c")
split(c(5, 6, 7, 8, 9), g)
unsplit(split(c(5, 6, 7, 8, 9), g), g)
# The values are FUN's own: changing an element inside FUN leaves X as it
# was; ... reaches every call; lapply nests.
l <- list(1, 2)
r <- lapply(l, function(v) { v[1] <- 99; v })
unlist(l)
unlist(r)
lapply(list(a = 1:3), function(v, k) v * k, k = 2)
lapply(1:2, function(i) lapply(1:i, function(j) j * 10))
# tapply and split by factors: cells in the order of the levels, an
# unused level NA.
f <- factor(c("lo", "hi", "lo", "mid", "hi"), levels = c("lo", "mid", "hi"))
tapply(c(1, 2, 3, 4, 5), f, mean)
tapply(c(1, 2, 3, 4, 5), list(f, c("a", "a", "b", "b", "b")), sum)
tapply(1:2, factor(c("x", "y"), levels = c("x", "y", "z")), sum)
sapply(split(c(1, 2, 3, 4, 5), f), range)
unsplit(split(1:5, f), f)
