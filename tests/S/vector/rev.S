# rev() of each kind of vector: plain ones reversed directly, the others by
# subscripting, with their names.
rev(c(1.5, 2, NA))
rev(c(T, F, NA))
rev(as.integer(c(3, NA, 1)))
rev(1:3 + 2i)
rev(as.single(c(0.5, 1)))
rev(c(a = 1, b = 2))
rev(list(1, "a", NULL))
rev(list(p = 1, q = "s"))
rev(c("x", NA, "z"))
rev(integer(0))
rev(NULL)
x <- 1:5
y <- rev(x)
y[1] <- 100
list(x, y, rev(rev(x)))
