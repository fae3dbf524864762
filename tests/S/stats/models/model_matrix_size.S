# A model matrix larger than any vector is refused from the terms' widths
# before a column is made (it used to grow to gigabytes first): 2000 rows
# and an interaction of 100 by 2000 levels.
f1 <- factor(rep(1:100, length = 2000))
f2 <- factor(1:2000)
y <- seq(0, 1, length = 2000)
r <- try(lm(y ~ f1 * f2))
r <- try(model.matrix(~ f1:f2))
dim(model.matrix(~ f1))
