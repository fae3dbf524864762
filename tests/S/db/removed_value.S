# The removal entry that answers the value it removes from the caller's
# frame: the answer outlives the binding, and new storage does not reuse it.
take <- function(name) .Internal(remove(name), "S_remove", T, 3)
f <- function() {
	x <- c(1.5, 2.5, 3.5)
	y <- take("x")
	z <- paste("b", 1:1000)
	list(gone = !exists("x", frame = sys.nframe()), value = y)
}
f()
g <- function() {
	x <- paste("a", 1:5)
	take("x")
}
g()
