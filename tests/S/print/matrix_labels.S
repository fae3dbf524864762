# A matrix with names on one extent only is labelled [i,] or [,j] on the
# other, as a matrix without dimnames.
cbind(a = 1:2, b = 3:4)
rbind(a = 1:2, b = 3:4)
m <- matrix(c(1.5, 2, 3, 4), 2)
dimnames(m) <- list(c("r1", "r2"), NULL)
m
dimnames(m) <- list(NULL, c("x", "y"))
m
a <- array(1:8, c(2, 2, 2))
dimnames(a) <- list(NULL, c("p", "q"), c("s", "t"))
a
