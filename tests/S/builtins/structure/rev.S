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
# Every length up to past two blocks of the kernel's 16-byte moves, in each
# element width: the reversal agrees with subscripting from the end.
ok <- T
for (n in 1:19) for (x in list(as.double(1:n), 1:n, (1:n) %% 3 == 0, as.single(1:n), 1:n - 1i)) ok <- ok && identical(rev(x), x[n:1])
ok
