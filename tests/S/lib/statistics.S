# Variance, standard deviation and correlation of vectors.
var(c(1, 2, 3, 4))
var(c(2, 4, 4, 4, 5, 5, 7, 9))
stdev(c(2, 4, 4, 4, 5, 5, 7, 9))
sd(c(1, NA, 3), na.rm = T)
var(1:10, (1:10)^2)
var(c(1, 2, 3, 4), unbiased = F)
var(c(1, NA, 3, 5), na.method = "omit")
cor(1:10, (1:10)^2)
cor(c(1, 2, 3), c(3, 2, 1))
# Far from zero the deviations keep their digits.
var(1e9 + c(1, 2, 3, 4)) == var(c(1, 2, 3, 4))
# Matrices: the covariances and correlations of the columns.
m <- c(1, 2, 3, 4, 2, 4, 6, 9)
dim(m) <- c(4, 2)
dimnames(m) <- list(NULL, c("u", "v"))
var(m)
cor(m)
var(m[, 1], m)
# Standardized columns, with the centres and scales as attributes.
s <- scale(m)
s
attr(s, "scaled:center")
attr(s, "scaled:scale")
scale(c(1, 2, 3), scale = F)
scale(c(2, 4, 6), center = c(2), scale = c(2))
# Quantiles: linear between order statistics, named by percentages.
quantile(c(1, 3, 2, 10, 5))
quantile(1:10, c(0.1, 0.5, 0.9))
quantile(c(4, NA, 1), 0.5, na.rm = T)
quantile(7, c(0, 1))
