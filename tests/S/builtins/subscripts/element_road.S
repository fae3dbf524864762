# One element replaced in place, x[i] <- v and l[[i]] <- v: whoever else
# sees the same values keeps them, however the holder got them.
# A second name, in the loop and when the vector grows.
twice <- function() {
	x <- c(1, 2, 3)
	y <- x
	for(i in 1:3) x[i] <- i * 10
	z <- x
	x[[4]] <- 40
	x[6] <- 60
	list(x, y, z)
}
twice()
# Growth into the room left by earlier growth, the values shared or not.
room <- function() {
	x <- numeric(0)
	for(i in 1:5) x[i] <- i
	y <- x
	x[6] <- 6
	y[6] <- -6
	z <- y
	y[[7]] <- -7
	list(x, y, z)
}
room()
# A promise forced before the change keeps the old values; one forced
# after sees the new ones; an argument changed inside leaves the caller's.
early <- function(a = x) { x <- c(1, 2); a; for(i in 1:2) x[i] <- 0; list(a, x) }
early()
late <- function(a = x) { x <- c(1, 2); x[1] <- 5; a }
late()
inside <- function(v) { for(i in 1:3) v[i] <- -i; v }
w <- c(7, 8, 9)
inside(w)
w
# A vector in the working database, changed through a local copy.
assign("kept", c(1, 2, 3), where = 1)
local <- function() { k <- kept; k[2] <- 0; k[[4]] <- 4; k }
local()
kept
# Lists: the stored value is the element's own, also when it came from the
# loop variable or from a name changed later; copies keep their elements.
lists <- function() {
	l <- vector("list", 3)
	for(i in 1:3) l[[i]] <- i
	m <- l
	v <- "a"
	l[[2]] <- v
	v[1] <- "b"
	l[[5]] <- v
	l[[1]] <- l[[1]]
	list(unlist(l), unlist(m), v)
}
lists()
# Modes: the value is converted to the vector's mode, or the vector to the
# value's; NA and NaN stay what they are.
modes <- function() {
	x <- c(1.5, 2.5)
	x[1] <- 3
	x[2] <- NA
	x[[3]] <- TRUE
	x[4] <- 0/0
	i <- 1:3
	i[2] <- NA
	i[3] <- 2.5
	b <- c(TRUE, FALSE)
	b[2] <- 7
	list(x, is.na(x), i, b)
}
modes()
# Subscripts: computed, fractional, zero, negative and NA ones.
subscripts <- function() {
	x <- numeric(3)
	for(i in 1:2) x[i + 1] <- i
	x[2.9] <- 9
	x[0] <- 100
	x[NA] <- 100
	y <- 1:4
	y[-1] <- 0
	l <- list(1, 2)
	l[[length(l) + 1.5]] <- "c"
	list(x, y, l)
}
subscripts()
# Subscripts that other objects still hold stay whole after the replacement.
at <- function() 1
held <- function() {
	x <- numeric(3)
	l <- list(2, 3)
	k <- 1
	x[l[[1]]] <- 5
	x[[l[[2]]]] <- 6
	for(i in 1:3) x[at()] <- at() + 3
	m <- list("a", "b")
	for(i in 1:3) m[[at()]] <- "c"
	m[[l[[1]]]] <- l[[1]]
	list(x, l, k, m)
}
held()
at()
