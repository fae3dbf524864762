# The model matrix of a model frame alone (S_ModelMatrix): indicator and
# sum-to-zero coding, the dropped empty cell, the removed response and the
# checks of the frame and the terms object.
d <- data.frame(y = 1:6, a = factor(c("p", "q", "r", "p", "q", "r")),
	b = factor(c("s", "s", "t", "t", "s", "t")), x = c(0.5, 1, 1.5, 2, 2.5, 3))
r <- .Call("S_ModelMatrix", model.frame(y ~ a, d), F)
r
.Call("S_ModelMatrix", model.frame(y ~ a, d), T)$X
.Call("S_ModelMatrix", model.frame(y ~ a - 1, d), T)$X
.Call("S_ModelMatrix", model.frame(y ~ a + b + a:b, d), T)$X
.Call("S_ModelMatrix", model.frame(y ~ a * x, d), 1:1)$X
# one empty cell (a = q, b = t): its product column is dropped
e <- data.frame(y = 1:5, a = factor(c("p", "p", "q", "q", "q")), b = factor(c("s", "t", "s", "s", "s")))
.Call("S_ModelMatrix", model.frame(y ~ a + a:b, e), F)[c("X", "termIndicies")]
.Call("S_ModelMatrix", model.frame(y ~ a + a:b, e), T)$X
m <- model.frame(y ~ a, d)
t <- attr(m, "terms")
attr(t, "response") <- T
attr(m, "terms") <- t
.Call("S_ModelMatrix", m, F)[c("variables", "formula")]
r <- try(.Call("S_ModelMatrix", d, F))
r <- try(.Call("S_ModelMatrix", model.frame(y ~ a, d), "yes"))
r <- try(.Call("S_ModelMatrix", model.frame(y ~ 1, d), F))
# Coding a variable leaves the frame's own columns as they were: an integer
# column, plain or classed, and codes of a factor held as doubles.
g <- structure(as.integer(c(1, 2, 1, 2, 3)), class = "foo")
k <- c(2, 1, 2, 1, 1)
attr(k, "levels") <- c("u", "v")
class(k) <- "factor"
mf <- model.frame(~ x + g + k, data.frame(x = c(1.5, 2.5, 3.5, 4.5, 5.5)))
mm <- model.matrix(terms(~ x + g + k), mf)
dim(mm)
storage.mode(mf$g)
unclass(mf$g)
storage.mode(unclass(mf$k))
unclass(mf$k)
