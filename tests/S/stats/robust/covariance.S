# var and cor under the four missing-value methods on a matrix with NA in
# column b and NaN in column c; pair counts and the complete-data code from
# the compiled routine itself; weighted covariance and Mahalanobis distances.
m <- cbind(a = c(1, 2, 3, 4, 5, 6), b = c(2, NA, 1, 5, 3, 4), c = c(NaN, 1, 2, 2, 7, 3))
var(m, na.method = "available")
cor(m, na.method = "available")
var(m, na.method = "omit")
cor(m, na.method = "omit")
v <- var(m, na.method = "include")
v
is.nan(v)
r <- try(var(m))
r <- try(cor(m[, 2], m[, 1]))
# abbreviations and integer data
var(m[, 1], m[, 2], na.method = "av")
cor(m[, 1], m[, 3], na.method = "o")
var(1:4, c(2, 4, 6, 9))
# the routine reports the pairs, and nothing missing as code 0
z <- .C("S_Var1_NA", 6, 3, m, nacode = 3, integer(3), pairs = integer(9), double(9), NAOK = T, specialsok = T)
matrix(z$pairs, 3)
.C("S_Var1_NA", 6, 2, m[, c(1, 1)], nacode = 3, integer(2), integer(4), double(4))$nacode
r <- try(var(m, na.method = "pairwise"))
r <- try(.C("S_Var1_NA", 6, 3, m, nacode = 4, integer(3), integer(9), double(9), NAOK = T, specialsok = T))
r <- try(.C("S_Var1_NA", 6, 3, m[1:5, ], nacode = 0, integer(3), integer(9), double(9), NAOK = T, specialsok = T))
r <- try(var(5))
# cor and cov stop naming the user's call, not the var they compute through.
r <- try(cor(1:4, c(2, 1, 4)))
r <- try(cov(c(1, 2, 3), c(2, 1)))
r <- try(cor(1, 1))
# weighted covariance: equal weights give var; a weight of 0 drops a row
x <- cbind(u = c(1, 2, 4, 7, 3), w = c(2, 1, 5, 3, 3))
all.equal(cov.wt(x)$cov, var(x))
cov.wt(x, wt = c(1, 2, 1, 1, 0), cor = T)
cov.wt(x, center = F)$cov
r <- try(cov.wt(x, wt = 1:3))
# Mahalanobis distances: rows, a single vector, an inverse given, NA rows
mahalanobis(x, c(3, 3), var(x))
mahalanobis(c(1, 2), c(0, 0), diag(c(1, 4)))
mahalanobis(rbind(c(1, 1), c(NA, 1), c(2, 0)), c(0, 0), matrix(c(2, 1, 1, 1), 2), inverted = T)
r <- try(mahalanobis(x, c(1, 2, 3), var(x)))
