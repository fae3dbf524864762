# A value stored into a component of the very object it is taken from,
# through a nested replacement: the object keeps its old value inside, and
# the value of the assignment is that value, not the changed object.
a <- list(list(2))
a[[1]][[1]] <- a
a[[1]][[1]][[1]][[1]]
{ c1 <- list(1); c1[[1]] <- list(2); c1[[1]][[1]] <- c1; 0 }
c1[[1]][[1]][[1]]
f <- function() { b <- list(list(2)); b[[1]][[1]] <- b; b }
f()[[1]][[1]][[1]][[1]]
f()[[1]][[1]][[1]][[1]]
x <- list(p = list(q = 1))
(x$p$q <- x)$p$q
x$p$q$p$q
x$p$q <- 3
x$p$q
