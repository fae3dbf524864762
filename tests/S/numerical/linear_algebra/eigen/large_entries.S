# Entries near the largest number overflowed inside the routines (values of
# Inf and -1e308 for a diagonal matrix): the decomposition is made of x
# scaled down and its values scaled back; values beyond the largest number
# are an error saying so.
eigen(matrix(c(1e308, 0, 0, 1), 2))$values
e <- eigen(matrix(c(2, 1, 1, 2) * 1e307, 2))
e$values / 1e307
abs(abs(e$vectors) - sqrt(0.5)) < 1e-12
eigen(matrix(c(3e307, 0, 0, -1e308), 2), symmetric = F)$values
Mod(eigen(matrix(c(0, 1e300, -1e300, 0), 2))$values) / 1e300
r <- try(eigen(matrix(1e308, 2, 2)))
