# The model-frame routine: unnamed extra arguments, frame numbers, plain
# lists matched partially and data frames matched exactly, character
# na.action, the row check naming its variable after a subset, a failing
# evaluation leaving the session usable, and factor codes outside the
# levels refused by both model-matrix routines.
d <- data.frame(y = c(1, 2, 3, 4), x = c(1, 2, 4, 8))
r <- try(model.frame(y ~ x, d, , na.omit, c(1, 2, 3, 4)))
z <- c(1, 2, 3, 4, 5, 6, 7, 8)
r <- try(model.frame(y ~ x, data = d, subset = x > 1, weights = z))
r <- try(model.frame(y ~ log(nosuch), data = d))
model.frame(y ~ log(x), data = d, na.action = "na.omit", subset = 2:3)
f <- function() {
	zz <- c(3, 1, 2)
	h()
}
h <- function() model.frame(~ zz, data = sys.parent(1))
f()
r <- try(model.frame(~ x, data = 0))
l <- list(yy = c(1, 2, NA), xvalue = c(5, 6, 7))
model.frame(yy ~ xv, data = l, na.action = na.omit)
e <- data.frame(yy = c(1, 2, 3), xvalue = c(5, 6, 7))
r <- try(model.frame(yy ~ xv, data = e))
v <- c(2, 4, 6)
model.frame(~ log(v) + I(v^2), subset = v > 2)
g <- factor(c("p", "q", "p"))
g[[2]] <- 3
r <- try(model.matrix(~ g))
r <- try(model.matrix(~ g - 1))
y <- c(1, 2, 3)
r <- try(.Call("S_ModelMatrix", model.frame(y ~ g), F))
# a model with no variables has a frame of no columns with the data's rows
dim(model.frame(~ 1, d))
# the fit's own frame, without fitting
mf <- lm(y ~ x, data = d, subset = x > 1, method = "model.frame")
oldClass(mf)
mf
r <- try(lm(y ~ x, data = d, method = "svd"))
