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
# Long vectors, the missing values past the first few hundred elements.
x <- c(as.double(1:300), NA, 0/0, 7.5)
c(sum(is.na(x)), sum(is.nan(x)), which(is.na(x)), which(is.nan(x)))
k <- c(1:500, NA, 3)
c(sum(is.na(k)), which(is.na(k)), sum(is.nan(k)))
# is.na<- marks the selected elements missing and keeps the attributes:
# by index, by name, by flags, on a matrix, a factor and strings.
x <- 1:5
is.na(x) <- 2
x
y <- c(a = 1.5, b = 2, c = 3)
is.na(y) <- "b"
y
is.na(y) <- c(T, F, F)
y
m <- matrix(1:6, 2, dimnames = list(c("r", "s"), NULL))
is.na(m) <- c(1, 6)
m
f <- factor(c("p", "q", "p"))
is.na(f) <- 3
f
levels(f)
s <- c("u", "v")
is.na(s) <- 1
is.na(s)
