# Missing-value and NaN flags by mode: doubles with NA, NaN and the
# infinities, integers and logicals with NA, singles, a matrix keeping its
# dim and names, a factor by its codes.
x <- c(1.5, NA, NaN, Inf, -Inf, 0, -0)
is.na(x)
is.nan(x)
is.infinite(x)
is.na(c(1, NA, -2147483647, 0))
is.nan(c(1, NA))
is.na(c(T, NA, F))
is.na(as.single(c(2.5, NA, NaN)))
m <- matrix(c(1.5, NA, 3, NaN), 2, dimnames = list(c("a", "b"), c("u", "v")))
is.na(m)
is.na(factor(c("p", NA, "q")))
is.na(numeric(0))
