# A function checkOldClass, when defined, is shown each old-style class
# vector the engine records; a vector no longer than the one recorded for
# its class is not shown again, and the task's value still prints.
oldClass(structure(1, class = c("p", "q")))
checkOldClass <- function(Classes) cat("recorded:", Classes, "\n")
x <- structure(1, class = c("k", "m"))
class(x) <- c("k", "m")
oldClass(x)
y <- 2
class(y) <- c("n", "k", "m")
list(oldClass(y), inherits(structure(3, class = c("n", "k")), "m"))
