# An operator whose second operand is a call: the result may take the
# place of the call's value only when nothing else holds it; a value the
# call shares with a name, a list, a promise or frame 1 keeps its number,
# and modes, overflow and comparisons give what the usual road gives.
id <- function(v) v
y <- 5
z <- 2
k <- function() z
l <- list(2)
elt <- function() l[[1]]
r <- c(1 + id(y), 3 + k(), 4 * elt())
c(r, y, z, l[[1]])
ione <- function() as.integer(3)
c(as.integer(1) + ione(), 1.5 + ione(), 1 < ione(), ione() - ione())
loc <- function() { q <- 7; q }
both <- function() { q <- 7; assign("kept", q, frame = 1); q }
r <- c(5 + loc(), 5 + both(), kept)
r
pr <- function(a) c(1 + id(a), a)
pr(id(10))
kept2 <- function(n) { s <- 0; for (i in 1:n) s <- s + (10 + id(i)); s }
kept2(4)
as.integer(2147483647) + ione()
