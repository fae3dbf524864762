# A list counts each element once however many names it has: every way an
# element can be reached twice still copies before a change.
# An element shared by two lists, changed through one.
e <- c(1, 2)
a <- list(e, "a")
b <- list("b", e)
a[[1]][2] <- 20
b[[2]][1] <- 10
list(a[[1]], b[[2]], e)
shared <- function() { v <- list(1, 2); p <- list(v, 0); q <- list(0, v); p[[1]][[2]] <- "p"; q[[2]][[1]] <- "q"; list(unlist(p[[1]]), unlist(q[[2]]), unlist(v)) }
shared()
# A nested list changed after its parent was copied, through the copy and
# through the parent, at each depth.
nested <- function() {
  parent <- list(list(list(1, 2), "mid"), "top")
  copy <- parent
  copy[[1]][[1]][[2]] <- "deep"
  parent[[1]][[2]] <- "changed"
  list(parent[[1]][[1]][[2]], copy[[1]][[1]][[2]], parent[[1]][[2]], copy[[1]][[2]])
}
unlist(nested())
# A list stored in itself.
self <- function() { l <- list(1, list(2)); l[[1]] <- l; l[[1]][[2]][[1]] <- "in"; list(l[[1]][[1]], l[[1]][[2]][[1]], l[[2]][[1]]) }
unlist(self())
l <- list(1, "x")
l[[1]] <- l
l[[2]] <- "y"
unlist(l)
# A list bound to two names and changed through each, then the first name
# dropped: the second keeps every element.
twice <- function() {
  x <- list(c(1, 2), list("a"))
  y <- x
  x[[1]][1] <- -1
  y[[2]][[1]] <- "b"
  z <- y
  y <- NULL
  z[[1]][2] <- -2
  list(x[[1]], x[[2]][[1]], z[[1]], z[[2]][[1]])
}
twice()
# Values read from a list stay whole after the list goes: a local element
# kept past its list, an element returned from a function whose list dies,
# and elements taken by a for loop over a list that is reassigned.
kept <- function() { l <- list(c(5, 6), "k"); first <- l[[1]]; l <- NULL; junk <- lapply(1:20, function(i) rep(i, 10)); first }
kept()
fromCall <- function() { inner <- function() { m <- list(c(7, 8), list(9)); m[[2]] }; r <- inner(); junk <- lapply(1:20, function(i) rep(i, 10)); r }
fromCall()
loop <- function() { l <- list(c(1, 1), c(2, 2)); out <- list(); for (el in l) { l <- NULL; junk <- paste("x", 1:30); out[[length(out) + 1]] <- el }; out }
loop()
# A list handed to a function as a promise, changed there after the
# caller changed its own; and read with a computed index while changed.
lazy <- function(a) { a[[2]][[1]] <- "callee"; a }
callee <- function() { w <- list(1, list("w")); r <- lazy(w); w[[2]][[1]] <- "caller"; c(r[[2]][[1]], w[[2]][[1]]) }
callee()
reads <- function(n) { l <- as.list(1:n); s <- 0; for (i in 1:n) { v <- l[[n + 1 - i]]; l[[i]] <- -v; s <- s + v }; c(s, unlist(l)) }
reads(4)
# A fresh value handed to a replacement method, which binds it in a frame
# of its own, stays whole after that frame goes.
"[<-.keeps" <- function(x, i, value) { cl <- class(x); columns <- unclass(x); columns[[length(columns) + 1]] <- length(value); class(columns) <- cl; columns }
method <- function() { d <- structure(list(1), class = "keeps"); d["w"] <- c(10, 20); unlist(unclass(d)) }
method()
# A list in the working database and its copies.
assign("db", list(c(1, 2), list("d")), where = 1)
local <- function() { x <- db; x[[2]][[1]] <- "local"; x[[2]][[1]] }
local()
db2 <- db
db2[[1]][1] <- 100
db[[2]][[1]] <- "changed"
list(db[[1]], db[[2]][[1]], db2[[1]], db2[[2]][[1]])
# Under the consistency checks a list bound to several names and stored in
# another list counts as consistent.
options(check = T)
checked <- function() { l <- list(c(1, 2), "a"); m <- l; n <- l; e <- l[[1]]; k <- list(m, n); k[[1]][[1]][1] <- 5; c(e, k[[1]][[1]], l[[1]]) }
checked()
options(check = F)
