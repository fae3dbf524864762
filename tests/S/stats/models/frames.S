# Model frames: data frames, subsets, extra arguments, missing values and
# the row checks; model matrices under each contrast function, the
# contrasts argument and attribute, indicator coding, assign and contrasts.
d <- data.frame(y = c(1, 2, 3, 4, 5, 6), x = c(0.5, 1.5, 2, 3, 4, 5),
	f = factor(c("a", "b", "c", "a", "b", "c")), w = c(1, 1, 2, 2, 3, NA))
m <- model.frame(y ~ log(x) + f, data = d, subset = x > 1, weights = w, na.action = na.omit)
m
oldClass(m)
attr(m, "row.names")
model.extract(m, weights)
model.response(m)
r <- try(model.frame(y ~ log(x) + f, data = d, subset = x > 1, weights = w, na.action = na.fail))
r <- try(model.frame(y ~ x, data = d, subset = x > 10))
z <- 1:4
r <- try(model.frame(y ~ z, data = d))
mf <- model.frame(y ~ M, data = list(y = d$y, x = d$x, M = matrix(1:12, 6, 2)), subset = x > 2,
	na.action = function(x) stop("not to be called"))
mf$M
attr(mf, "row.names")
model.frame(y ~ x, data = d, subset = c("2", "4"))
r <- try(model.frame(y ~ x, data = 99))
u <- c(3, 1, 2)
v <- c(1, 2, 3)
model.frame(u ~ v)
r <- try(model.matrix(~ g, data.frame(g = factor(c("k", "k", "k")))))
# model matrices: a 3-level and a 2-level factor with their interaction
e <- data.frame(a = factor(c("p", "q", "r", "p", "q", "r")), b = factor(c("s", "s", "s", "t", "t", "t")))
x <- model.matrix(~ a + b + a:b, e)
x
attr(x, "assign")
attr(x, "contrasts")
options(contrasts = c("contr.treatment", "contr.poly"))
model.matrix(~ a + b + a:b, e)
options(contrasts = c("contr.sum", "contr.poly"))
model.matrix(~ a + b + a:b, e)
options(contrasts = c("contr.helmert", "contr.poly"))
x <- model.matrix(~ a + b + a:b, e, contrasts = list(a = contr.treatment, b = contr.sum(2)))
x
attr(x, "contrasts")
x <- model.matrix(~ a - 1, e)
x
attr(x, "contrasts")
model.matrix(~ a:b, e)
e$o <- ordered(c("lo", "mid", "hi", "lo", "mid", "hi"), levels = c("lo", "mid", "hi"))
model.matrix(~ o, e)
e$h <- C(e$a, contr.treatment)
e$y <- 1:6
model.matrix(y ~ h - 1, e)
contr.helmert(4)
contr.treatment(c("u", "v", "w"))
contr.sum(3)
round(contr.poly(3), 6)
r <- try(contr.helmert(1))
r <- try(model.matrix(~ a, e, contrasts = "contr.sum"))
# variables of the calling function, a missing factor code, Inf, logical
# values as a factor, an empty data frame and a variable found nowhere
g <- function() {
	z <- c(1, 2, 3)
	w <- factor(c("p", "q", NA))
	model.matrix(~ z * w)
}
g()
model.matrix(~ x, data.frame(x = c(1, Inf, -Inf)))
model.matrix(~ v, data.frame(v = c(T, F, T)))
em <- model.frame(y ~ x, data.frame(y = numeric(0), x = numeric(0)))
dim(em)
r <- try(model.matrix(y ~ x, em))
r <- try(model.matrix(~ nosuchvariable))
# matrix variables: numbered labels, or their own names when the first is
# the variable's name followed by 1; contrasts that are no matrix; one
# contrast function only
mx <- matrix(c(1, 2, 3, 4, 5, 6, 7, 8, 9), 3, 3)
model.matrix(~ mx)
dimnames(mx) <- list(NULL, c("mx1", "mx2", "mx3"))
dimnames(model.matrix(~ mx))[[2]]
dimnames(mx) <- list(NULL, c("u", "v", "w"))
dimnames(model.matrix(~ mx))[[2]]
r <- try(model.matrix(~ a, e, contrasts = list(a = c(1, 2, 3))))
options(contrasts = "contr.helmert")
r <- try(model.matrix(~ a, e))
options(contrasts = c("contr.helmert", "contr.poly"))
# an interaction too wide to be held is refused before it is built
big <- data.frame(f1 = factor(1:2000), f2 = factor(2000:1))
r <- try(model.matrix(~ f1:f2, big))
# a terms object whose orders are fewer than its terms
t <- terms(~ a + b)
attr(t, "order") <- 1:1
r <- try(model.matrix(t, data.frame(a = c(1, 2), b = c(3, 4))))
