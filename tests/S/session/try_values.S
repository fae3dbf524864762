# A caught error is shown once at the top level: by try when it is caught,
# or, with silent = T, by the printing of the value try returns.
try(stop("shown once"))
try(stop("shown by the value"), silent = T)
x <- try(stop("kept"))
class(x)
x$message
x
# A value of the expression is shown as usual, and the value of a function
# ending in a caught error is as invisible as try's.
try(1 + 1)
f <- function() try(stop("in f"))
f()
y <- f()
class(y)
