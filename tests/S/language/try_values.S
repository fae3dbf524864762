# try gives the value of its expression shown or not as the expression's
# own value would be: an invisible value stays invisible, and a try inside
# a try that has printed its report hands back its "Error" object unseen,
# so the report appears once.  The expression sees the caller's frame.
try(invisible(3))
try(4)
try(print("printed once"))
try(try(stop("reported once")))
r <- try(try(stop("inner")))
class(r)
h <- function() { a <- 5; try(w <- a * 2); w + 1 }
h()
k <- function(...) try(sum(...))
k(1, 2, 3)
