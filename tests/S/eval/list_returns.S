# Lists that still hold the NULL elements of vector("list", n) leave the
# functions that made them: returned through several calls, partly filled,
# nested, and holding a value the caller still has bound.
part <- function(n, k) { l <- vector("list", n); for (i in 1:k) l[[i]] <- i * 1.5; l }
wrap <- function(n, k) { r <- part(n, k); r[[n]] <- list(vector("list", 2), "end"); r }
a <- wrap(6, 3)
length(a)
sapply(a, is.null)
unlist(a[1:3])
a[[6]][[2]]
sapply(a[[6]][[1]], is.null)
# An element bound in the caller stays the caller's when the list goes.
keep <- c(10, 20, 30)
hold <- function(v) { l <- vector("list", 4); l[[2]] <- v; l }
b <- hold(keep)
b[[2]][1] <- 99
keep
b[[2]]
rm(b)
keep
# A list of NULLs alone, returned and then filled by the caller.
e <- part(3, 1)
e[[3]] <- "c"
e
length(vector("list", 0))
