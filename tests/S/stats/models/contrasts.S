# contrasts() and its replacement, C() with how.many, offsets and weights of a
# model frame, and an extra argument without a name.
h <- factor(c("a", "b", "c", "a"))
contrasts(h)
contrasts(h) <- contr.sum
contrasts(h)
contrasts(h) <- "contr.treatment"
attr(h, "contrasts")
contrasts(h, F)
attr(C(h, contr.helmert, 1), "contrasts")
r <- try(contrasts(1:3))
d <- data.frame(y = c(1, 2, 3, 4), x = c(1, 2, 3, 4), o = c(0.5, 0.5, 1, 1))
mf <- model.frame(y ~ x + offset(o), d, weights = x, offset = o)
names(mf)
model.offset(mf)
model.weights(mf)
r <- try(model.frame(y ~ x, d, x > 1, na.fail, x))
