# which.max and which.min: the first position of the extreme, named by x's
# name there; ties give the first, NA and NaN are passed over, an empty or
# all-missing vector gives integer(0).
x <- c(a = 2, b = 7, c = NA, d = 7, e = -1)
which.max(x)
which.min(x)
which.max(c(3, 9, 9, 1))
which.min(c(NaN, 4, NA, 4, 8))
which.max(c(-Inf, -Inf))
which.max(c(2.5, Inf, 1e308))
which.max(c(F, T, T))
which.min(c(T, NA, F))
which.max(numeric(0))
which.min(c(NA, NA))
which.max(NaN)
which.min(matrix(c(4, 2, 2, 8), 2))
e <- try(which.max(c("a", "b")))
