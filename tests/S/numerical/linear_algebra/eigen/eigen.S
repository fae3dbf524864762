# Symmetric, general (complex pair, defective) and non-finite matrices, and
# the transforms of vectors, arrays and columns.
m <- matrix(c(4,1,2,0, 1,3,0,1, 2,0,2,1, 0,1,1,1), 4, 4)
e <- eigen(m)
round(e$values, 6)
v <- e$vectors
res <- 0
for(j in 1:4) for(i in 1:4) res <- max(res, abs(sum(m[i, ] * v[, j]) - e$values[j] * v[i, j]))
res < 1e-13
round(abs(v[, 2]), 6)
eigen(m, only.values = T)$values[1] == e$values[1]
a <- matrix(c(0,1,0, -1,0,0, 0,0,2), 3, 3)
eigen(a)
eigen(matrix(c(2,0,0, 1,2,0, 0,1,2), 3, 3))$values
fft(c(1,0,0,0))
fft(c(0,1,0,0))
fft(c(0,1,0,0), inverse = T)
x <- c(3, 1, 4, 1, 5, 9, 2)
max(Mod(fft(fft(x), inverse = T) / 7 - x)) < 1e-14
y <- (1:1009)^2 %% 17
max(Mod(fft(fft(y), inverse = T) / 1009 - y)) < 1e-12
z <- matrix(1:6, 2, 3)
round(Re(fft(z)), 6)
round(Im(fft(z)), 6)
mvfft(z)
# A Hermitian matrix.
h <- matrix(c(2, 1-1i, 0, 1+1i, 3, 2i, 0, -2i, 1), 3, 3)
e <- eigen(h)
round(e$values, 10)
v <- e$vectors
res <- 0
for(j in 1:3) for(i in 1:3) res <- max(res, Mod(sum(h[i, ] * v[, j]) - e$values[j] * v[i, j]))
res < 1e-14
round(eigen(h, only.values = T)$values, 10)
