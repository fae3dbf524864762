# Matrices holding Inf, NaN or NA are refused as svd refuses them, real or
# complex, symmetric or not, with or without vectors; fft and mvfft refuse
# data that are not numbers.
e <- try(eigen(matrix(c(1, Inf, 0, 1), 2)))
e <- try(eigen(matrix(c(2, -Inf, -Inf, 2), 2)))
e <- try(eigen(matrix(c(2, NaN, NaN, 2), 2), only.values = T))
e <- try(eigen(matrix(c(1, NA, 3, 4), 2), symmetric = F))
e <- try(eigen(matrix(c(1i, Inf, 2, 4), 2)))
eigen(matrix(c(2, 1, 1, 2), 2))$values
e <- try(fft("a"))
e <- try(mvfft(matrix(c("a", "b"), 1)))
e <- try(fft(list(1, 2)))
fft(c(T, F, F))
# Arrays and matrices are numbers too.
fft(matrix(c(1, 2, 3, 4), 2))
mvfft(matrix(c(1, 2, 3, 4), 2))
