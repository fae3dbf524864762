# The option warning.expression takes over the handling of a warning: its
# expression is evaluated where the warning is given, and no message
# follows; also for a warning of a built-in.  NULL gives the handling back.
# An option that is not an expression is reported and then ignored.
options(warn = 1)
f <- function(x) { warning("not shown"); x + 1 }
seen <- 0
options(warning.expression = expression({ seen <<- seen + 1; cat("handled\n") }))
f(1)
as.numeric("a")
seen
options(warning.expression = NULL)
f(2)
options(warning.expression = "text")
f(3)
options(warning.expression = NULL)
