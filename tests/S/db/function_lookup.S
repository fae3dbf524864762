# Functions found by name as a call finds them: an argument or variable of
# the caller that is not a function is passed over by getFunction and
# existsFunction, while get(mode = "function") stops at it.
f <- function(coef = 3) c(is.function(getFunction("coef")), existsFunction("coef"))
f()
g <- function() { mean <- 2; twice <- function(x) 2 * x; c(getFunction("mean")(1:3), getFunction("twice")(4)) }
g()
existsFunction("twice")
getFunction("no.such.function", mustFind = F)
existsFunction("no.such.function")
h <- function(coef = 3) get("coef", mode = "function")
try(h())
try(getFunction("no.such.function"))
try(getFunction(c("mean", "median")))
try(existsFunction(NA))
