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
