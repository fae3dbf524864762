# Binding, averages and pasting.
m <- rbind(1:3, 4:6)
dim(m)
m[2, ]
dim(cbind(1:3, 4:6))
cbind(1:3, 4:6)[, 2]
mean(1:10, trim = 0.1)
mean(c(1, 2, 3, 10))
median(c(4, 1, 3, 2))
median(c(5, 1, 3))
paste(1:3, "x", sep = "-", collapse = "+")
paste("a", 1:2)
paste(c("a", "b"), collapse = "")
rep(1:2, 3)
# Numeric data: integer, double and single; not text, logicals or lists.
c(is.numeric(1), is.numeric(2.5), is.numeric(1:2), is.numeric(as.single(1)))
c(is.numeric("a"), is.numeric(T), is.numeric(list(1)))
# Names leave a number numeric; other attributes make a structure, which is not.
c(is.numeric(c(a = 1)), is.numeric(c(a = 2.5)), is.numeric(c(a = "x")), is.numeric(matrix(2.5)))
# Empty arguments bind nothing: with nothing else both extents are 0 and
# the result is NULL; beside a vector they add no column and no label.
cbind(a =, b =)
rbind(a =)
cbind(a =, b = 1:2)
# The labels come from the argument expressions: names at deparse.level 1,
# any expression at 2, none at 0; arguments passed on through ... are
# named by their place.
a <- 1
b <- 2
f <- function(x) x
rbind(a, f(b))
rbind(a, f(b), deparse.level = 2)
rbind(a, f(b), deparse.level = 0)
cbind(a, f(b), deparse.level = 2)
g <- function(...) rbind(...)
g(a, b)
