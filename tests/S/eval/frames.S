# Substitution, expressions, argument counts, Recall, the frames of the
# calls in progress, frame attributes, frames made from data and restarts,
# as a user sees them.

# substitute: an argument gives the expression it was called with, an
# unsupplied one its default; locals give their values once assigned.
arg <- function(x, y = 2 * x) substitute(x)
arg(a + b)
arg(sqrt(4))
dflt <- function(x, y = 2 * x) substitute(y)
dflt(1)
dflt(1, y = z^2)
dots <- function(...) substitute(g(...))
dots(1, z)
dots()
second <- function(...) substitute(..2)
second(1, 2 + u, 3)
locals <- function() {
	before <- substitute(a + b)
	a <- 10
	list(before, substitute(a + b))
}
s <- locals()
s[[1]]
s[[2]]
substitute(x + y, list(y = 1))
substitute(x, list(y = 1))
inframe <- function(x) substitute(x + k, 0)
inframe(1)
uses.evaluate <- function(e) substitute(e, list(p = 3), evaluate = T)
uses.evaluate(Quote(p * q))

# expression(): the unevaluated expressions; eval gives the last value.
e <- expression(1 + 2, x * 10, "s")
e
length(e)
mode(e)
e[[2]]
x <- 5
eval(e[2])
eval(e)
expression()
length(expression())

# nargs(): the arguments as given, an empty one counting.
n <- function(a, b, c) nargs()
n()
n(1)
n(c = 3)
n(1, , 3)
nd <- function(...) nargs()
nd(1, 2, 3, 4)
nargs()

# Recall: the function that is running, named or not.
fact <- function(n) if(n <= 1) 1 else n * Recall(n - 1)
fact(1)
fact(5)
fact(10)
(function(n) if(n <= 2) 1 else Recall(n - 1) + Recall(n - 2))(10)
other.name <- fact
fact <- function(n) "not this one"
other.name(4)

# The calls in progress.
called <- function(a, b) sys.call()
called(1, b = 2 + 3)
show.me <- function(a) sys.function()
show.me(1)
inner <- function() c(sys.nframe(), sys.parent(), sys.parent(0))
caller <- function() { me <- sys.nframe(); r <- inner(); c(r[1] == me + 1, r[2] == me, r[3] == r[1]) }
caller()
caller.of <- function() sys.call(sys.parent())
via <- function(k) caller.of()
via(7)
whose <- function() sys.function(sys.parent())
asks <- function() whose()
asks()
callers <- function(x) { cs <- sys.calls(); cs[(length(cs) - 1):length(cs)] }
top <- function() callers(4)
top()
parents <- function() { p <- sys.parents(); c(length(p) == sys.nframe() + 1, p[sys.nframe()] == sys.parent()) }
parents()
exits <- function() {
	on.exit(cat("bye\n"))
	x <- sys.on.exit()
	x[[length(x)]]
}
exits()
frame.of <- function(a, b) { z <- "zz"; fr <- sys.frame(); c(length(fr), fr[[1]], fr[[3]]) }
frame.of(1, "2")
kept <- function(a) { z <- a * 2; sys.frame() }
k <- kept(21)
k[[2]]
element <- function(a) { z <- "zz"; sys.frame()[[2]] }
element(1)
all.frames <- function() { z <- "last"; fs <- sys.frames(); c(length(fs) == sys.nframe(), fs[[length(fs)]][[1]]) }
all.frames()

# nchar: the number of characters of each string.
nchar(c("abc", "", "hello world"))
nchar(123.5)
nchar(T)
nchar(character(0))

# Frame attributes live with the frame of the call.
tagged <- function() {
	frame.attr("tag") <- "mine"
	fr <- sys.frame()
	list(frame.attr("tag"), attr(fr, "tag"), frame.attr("other"))
}
t <- tagged()
t[[1]]
t[[2]]
t[[3]]
set.in.caller <- function() {
	frame.attr("n", sys.parent()) <- 5
	"set"
}
reads <- function() { set.in.caller(); frame.attr("n") }
reads()
frame.attr("tag")

# new.frame: a frame of the given objects, for eval to work in.
in.frame <- function() {
	k <- new.frame(list(a = 1, b = "two"))
	c(eval(Quote(paste(b, a + 1)), k), length(sys.frame(k)))
}
in.frame()
shared <- function() {
	d <- list(u = 3, v = 4)
	k <- new.frame(d, share = T)
	eval(Quote(u * v), k)
}
shared()
matched <- function() {
	k <- new.frame(list(extra = 10), call = Quote(mean(c(2, 4))))
	c(deparse(sys.call(k)), eval(Quote(extra + length(x)), k))
}
matched()

# restart(): an error comes back to the frame that asked.
tries <- 0
count.it <- function() { tries <<- tries + 1; tries }
again <- function() { restart(); k <- count.it(); if(k < 3) stop("not yet"); k }
v <- again()
v
tries
