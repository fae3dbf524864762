# One element replaced in place, where the value, the subscript or the
# object's own binding may reach the object being changed.
# The value shares the object's values; the assignment's value is the old one.
self <- function() {
	x <- 5
	y <- (x[2] <- x)
	l <- list(1)
	l[[2]] <- l
	l[[3]] <- list(l)
	list(x, y, length(l), l[[2]], length(l[[3]][[1]]))
}
self()
# The right side rebinds the object: the replacement changes the new value.
rebind <- function() {
	x <- c(1, 2)
	keep <- x
	x[1] <- { x <- c(7, 8, 9); 0 }
	l <- list("a")
	l[[2]] <- { l <- list("b", "c", "d"); "e" }
	list(x, keep, l)
}
rebind()
# A shared list grown element by element; the other names keep theirs.
grow <- function(m) {
	l <- m
	for(i in 2:4) l[[i]] <- i
	n <- l
	l[[length(l) + 1]] <- "five"
	list(l, m, n)
}
base <- list(1)
grow(base)
base
# length redefined in the function's frame is the one the subscript calls.
mine <- function() {
	length <- function(x) 3
	l <- list()
	l[[length(l) + 1]] <- "x"
	l
}
mine()
# A read whose later argument changes the list reads the list it started with.
reread <- function() {
	l <- list("old", 2)
	y <- l[[{ l <- list("new"); 1 }]]
	z <- l[[length(l)]]
	list(y, z, l)
}
reread()
# Inside a replacement function the element road leaves the caller's object
# to the replacement.
"second<-" <- function(x, value) { x[2] <- value; x[[3]] <- value * 2; x }
setter <- function() { v <- c(1, 1, 1); w <- v; second(v) <- 5; list(v, w) }
setter()
# A subscript that rebinds the value's name: the value read first is stored.
drop <- function() {
	x <- numeric(2)
	v <- 5
	x[{ v <- 0; 2 }] <- v
	l <- list()
	w <- "a"
	l[[{ w <- "b"; 1 }]] <- w
	for(i in 1:3) x[{ i <- 10; 1 }] <- i
	list(x, v, l, w)
}
drop()
