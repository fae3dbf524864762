# What the calls of a loop's statement make and do not keep goes within
# the iteration: the values of inner calls handed to an outer one, the
# copies a routine converts its arguments into, the operands the operators
# box.  So the storage a loop's frame holds does not grow with the number
# of iterations, and values that something keeps stay as they were.

# The headers and arenas frame f holds now (f: the caller's frame).
held <- function(f) {
	st <- storage()
	fh <- st[["frame (h)"]]
	c(sum(st$headers[fh == f] - st$freed[fh == f]), sum(st$frame == f))
}

# Each shape is a loop body run for n = 200 and then n = 2000 more
# iterations in one frame; its value is the sum and the growth of what the
# frame holds between the two: a few headers at most (a header kept per
# iteration would be 2000).
shapes <- c(
	"s + max(i, 2.5)",
	"s + x[i %% 10 + 1]",
	"s + max(x[1], 2.5)",
	"s + sqrt(abs(i))",
	"s + nchar(paste(\"a\", i))",
	"s + (i > 5 && i < 10)",
	"s + ifelse(i > 5, 1, 0)",
	"s + length(c(i, i))",
	"s + sum(i, 0.5, na.rm = T)",
	"s + as.double(i + i)")
run <- function(body) {
	f <- eval(parse(text = paste("function() { x <- as.double(1:10); s <- 0",
		"for (i in 1:200) s <-", body, "; h1 <- held(sys.nframe()); s1 <- s",
		"for (i in 1:2000) s <-", body, "; h2 <- held(sys.nframe())",
		"c(s1, s, all(h2 - h1 < 50)) }", sep = "\n")))
	f()
}
for (body in shapes) print(c(body, run(body)))

# Values the loop keeps: a routine's result bound, held in a list, an
# argument handed back as the result (c and invisible of one value), the
# call sys.call() gives, a converted copy whose source stays in use, and a
# structure's texts.
keeps <- function(n) {
	iv <- c(3, 1, 2)
	m <- matrix(1:4, 2)
	kept <- list()
	calls <- list()
	sc <- function(x) sys.call()
	for (i in 1:n) {
		v <- max(i, 2.5)
		one <- c(i + 0.5)
		shown <- invisible(i * 2)
		kept[[i]] <- list(v, paste("a", i), one, shown, max(iv, 0.5), as.double(i))
		calls[[i]] <- sc(i + 0.5)
		p <- paste(m, i)
	}
	list(kept[[1]], kept[[n]], calls[[1]], calls[[n]], iv, mode(iv), m, p)
}
print(keeps(3))

# An error inside an outer call's argument unwinds mid-call; the loop's
# values after it are whole.
unwinds <- function(n) {
	s <- 0
	for (i in 1:n) {
		r <- try(max(i, stop("no")), silent = T)
		s <- s + max(i, 2.5) + nchar(paste("b", i))
	}
	c(s, class(r))
}
unwinds(5)

# Elements of a list the loop reads (bound, built by replacement, handed
# back by a call, a frame's own slots, the values of ...) are handed to
# outer calls and stay elements of their list.
elements <- function(n, ...) {
	l <- list(c(1.5, 2), 3)
	r <- list()
	r[[1]] <- c(4, 5.5)
	r$b <- 6
	made <- function() list(c(7, 8.5), "z")
	g <- made()
	id <- function(x) x[1]
	fr <- function(x) { x; max(sys.frame()$x, 0.5) }
	s <- 0
	for (i in 1:n) {
		s <- s + max(l[[1]], 0.5) + id(l[[1]]) + max(r[[1]], i) + id(r$b)
		s <- s + max(g[[1]], 0.5) + nchar(paste(g[[2]], i)) + fr(i) + max(..., 0.5) + id(list(...)[[1]])
	}
	list(s, l, r, g, list(...))
}
elements(4, 2, 3.5)

# An exit action that keeps an outer call's value, run at each call's end.
exits <- function(n) {
	g <- function(i) { on.exit(assign("ex", c(ex, max(i, 0.5) + nchar(paste("e", i))), frame = 1)); max(i, 2.5) }
	assign("ex", NULL, frame = 1)
	s <- 0
	for (i in 1:n) s <- s + g(i)
	list(s, ex)
}
print(exits(4))

# Warnings keep the calls they name past the loop's temporaries (last: the
# warnings print at the end of the task).
{
	warns <- function(n) { s <- 0; for (i in 1:n) s <- s + max(as.double(c("1", "y")), i, na.rm = T); s }
	warns(3)
}
