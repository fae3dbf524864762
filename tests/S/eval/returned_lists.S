# A list that a function builds in a local and returns as it is: the value
# the caller gets is a list of its own, which a later change of one holder
# leaves unseen by every other, whatever else held the list or its elements
# inside the function.
app <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; l }
# Each case returns its local l, held in the way its name says.
alone <- function() app(4)
twice <- function() { l <- app(4); k <- l; k[[1]] <- -1; l }
nested <- function() { l <- app(4); m <- list(l); m[[1]][[2]] <- -2; l }
stored <- function() { l <- app(4); m <- list(); m[[1]] <- l; l[[3]] <- 30; l }
element <- function() { l <- app(4); v <- l[[4]]; v[1] <- -4; l }
reads <- function() { l <- app(4); on.exit(cat("on exit:", unlist(l), "\n")); l }
changes <- function() { l <- app(4); on.exit(l[[1]] <- 100); l }
argument <- function(a) { l <- list(); l[[1]] <- a; l[[2]] <- 2; l[[3]] <- a; l[[4]] <- 4; l }
named <- function() { l <- list(a = 1); for (i in 2:4) l[[length(l) + 1]] <- i; names(l)[4] <- "d"; l }
again <- function() { r <- alone(); r[[5]] <- 5; r }
a <- c(1, 2)
cases <- function() {
	for (f in list(alone, twice, nested, stored, element, reads, changes, function() argument(a),
		named, again)) {
		x <- f()
		y <- x
		x[[1]][1] <- 0
		x[[length(x) + 1]] <- "more"
		cat(length(y), unlist(y), "|", length(x), unlist(x), "|", a, "\n")
	}
	n <- names(named())
	cat(n[1], n[4], "\n")
}
cases()
# The same with the storage checks on.
options(check = T)
cases()
options(check = F)
# Lists returned into a list that a loop grows, and a value kept at the top
# level: each holder keeps its own.
rows <- function(n) { out <- list(); for (k in 1:n) out[[k]] <- app(k); out }
r <- rows(4)
s <- r
r[[4]][[4]] <- 40
sapply(r, function(e) sum(unlist(e)))
sapply(s, function(e) sum(unlist(e)))
kept <- app(3)
also <- kept
kept[[2]] <- 20
c(unlist(kept), unlist(also))
# Lists that calls return and the loop drops at once, in four ways: the
# loop's frame holds no more header buckets after 25 rounds than after 5
# (each list takes 40), and a list it keeps from before stays whole.
buckets <- function(f) { st <- storage(); sum(st[["frame (h)"]] == f) }
rounds <- function(how, n) {
	kept <- app(3000)
	s <- 0
	for (k in 1:n) {
		if (how == 1) app(3000)
		else if (how == 2) s <- s + length(app(3000))
		else if (how == 3) s <- s + app(3000)[[3000]]
		else if (length(app(3000)) > 0) s <- s + 1
		if (k == 5) b1 <- buckets(sys.nframe())
	}
	c(how, length(kept), sum(unlist(kept)), s, buckets(sys.nframe()) - b1 < 40)
}
for (how in 1:4) print(rounds(how, 25))
