# A model matrix larger than any vector is refused from the terms' widths
# before a column is made (it used to grow to gigabytes first): 2000 rows
# and an interaction of 100 by 2000 levels.  A factor whose contrasts no
# matrix holds is refused before the contrast function tries, and matrix,
# array and the contrast functions refuse such sizes under their own call.
f1 <- factor(rep(1:100, length = 2000))
f2 <- factor(1:2000)
y <- seq(0, 1, length = 2000)
r <- try(lm(y ~ f1 * f2))
r <- try(model.matrix(~ f1:f2))
dim(model.matrix(~ f1))
g <- factor(1:20000)
r <- try(lm(rep(1, 20000) ~ g))
r <- try(matrix(0, 20000, 19999))
r <- try(matrix("a", 2e4, 2e4))
r <- try(array(1i, c(2e4, 2e4)))
r <- try(contr.treatment(20000))
