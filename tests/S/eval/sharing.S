# Copy on write of lists as an S user sees it: a replacement changes only
# the object it names, whoever else holds the same values.
x <- list(c(1, 2), "b", list(10, 20))
y <- x
x[[1]][1] <- 5
y[[1]]
x[[1]]
x[[3]][[2]] <- 99
y[[3]][[2]]
x[[3]][[2]]
x[[4]] <- "new"
length(y)
length(x)
# Growth one element at a time, with the length read on each round.
grow <- function(n) { l <- list(); for(i in 1:n) l[[length(l) + 1]] <- i * 10; l }
g <- grow(5)
unlist(g)
h <- g
g[[6]] <- 60
c(length(h), length(g))
# A list handed to a function: the function's changes stay in its copy.
change <- function(a) { a[[1]][2] <- -1; a[[2]] <- "changed"; a }
z <- change(y)
y[[1]]
y[[2]]
z[[1]]
z[[2]]
# A lazy argument holding a list: forced after the caller changed its own.
late <- function(a, b) { b[[1]] <- 0; a }
w <- list(1, 2)
late(w, w)[[1]]
w[[1]]
forced <- function(p) { q <- p; q[[1]] <- "local"; list(p[[1]], q[[1]]) }
unlist(forced(w))
w[[1]]
# A list in the working database: a local copy changed in a function
# leaves the stored one alone.
assign("stored", list(1, list("a", "b")), where = 1)
copyChange <- function() { s <- stored; s[[2]][[1]] <- "z"; s[[2]][[1]] }
print(copyChange())
stored[[2]][[1]]
stored2 <- stored
stored2[[2]][[2]] <- "q"
stored[[2]][[2]]
stored2[[2]][[2]]
# A method reached while a list is read may drop the caller's binding of
# it: the elements it reads stay whole.
length.holder <- function(x) { assign("h", 0, frame = sys.parent()); junk <- paste("overwrite", 1:50); unclass(x)[[1]] + 0 }
dropRead <- function() { h <- list(c(7, 8), "kept"); class(h) <- "holder"; n <- length(h); list(n, h) }
print(dropRead())
# Reading a list's length, names and elements while it grows.
reads <- function(n) { l <- list(a = 1); for(i in 1:n) { l[[length(l) + 1]] <- names(l)[1]; k <- l[[1]] }; c(length(l), k) }
reads(4)
total <- function(l) { s <- 0; for (i in 1:length(l)) s <- s + l[[i]][1] + l[[i + 0]][1]; s }
total(list(1, c(2, 9), 3))
