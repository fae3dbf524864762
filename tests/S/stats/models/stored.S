# Formulas, terms objects and model frames keep their classes through
# data.dump and data.restore, and print as they did.
f <- y ~ a + log(x)
t <- terms(f)
mf <- model.frame(y ~ x, data.frame(y = 1:3, x = c(2, 4, 8)))
data.dump(c("f", "t", "mf"), "models.dump")
attach(NULL, pos = 2, name = "scratch")
data.restore("models.dump", where = 2)
f2 <- get("f", where = 2)
t2 <- get("t", where = 2)
mf2 <- get("mf", where = 2)
f2
list(oldClass(f2), oldClass(t2), oldClass(mf2), oldClass(attr(mf2, "terms")))
attr(t2, "factors")
mf2
model.matrix(t2, data.frame(y = 1:2, a = factor(c("u", "v")), x = c(1, 2)))
detach("scratch")
