# The low-level drawing operations read their coordinates as single
# precision: the caller's double and integer vectors (plain variables,
# list components and a function's arguments) keep their mode and values;
# so do integer values of picture parameters.
recorder(low = T)
x <- c(0.1, 0.2, 0.3)
y <- 1:3
l <- list(a = c(0.25, 0.5), b = 1:2)
f <- function(u, v) {
	.Segments(u, v, u, v)
	list(storage.mode(u), u, storage.mode(v), v)
}
.Lines(x, y)
.Polygon(l$a, l$b)
# The low-level recorder draws no text: an error, not a crash.
r <- try(.Text(x, y, c("a", "b", "c"), 0.5))
z <- f(x, y)
list(storage.mode(x), x, storage.mode(y), y)
list(storage.mode(l$a), l$a, storage.mode(l$b), l$b)
z
cl <- c(25, 5)
old <- .Set.pic(color = cl, line.type = cl)
list(storage.mode(cl), cl)
