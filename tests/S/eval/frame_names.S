# The frame objects sys.frame and sys.frames hand out: a copy of what the
# frame holds, each object named by its name in the frame, in slot order.
# An argument not yet forced, or missing, has no value there and is left
# out; taking the copy neither forces it nor changes the running frame.

# The caller's frame: b was never supplied, so only a and the local x.
f <- function(a, b) { x <- 1; g() }
g <- function() sys.frame(sys.parent())
r <- f(2)
names(r)
unlist(r)
r$x

# Locals appear as they are assigned; a lazy argument once it is forced
# (the copy taken first does not force it: "forced" prints once, later).
grow <- function(a) {
	before <- names(sys.frame())
	x <- 1
	a
	y <- "two"
	list(before, names(sys.frame()))
}
grow({ cat("forced\n"); 5 })

# A default not yet used and a missing argument are left out; the default
# shows once used.  Extra arguments show as the ..i locals made for them.
defaults <- function(a, b, c = a + 1) { n1 <- names(sys.frame()); c; list(n1, names(sys.frame()), sys.frame()$c) }
defaults(1)
dots <- function(a, ...) { y <- 3; n1 <- names(sys.frame()); ..2; list(n1, names(sys.frame()), sys.frame()$..2) }
dots(1, 2, z = 3)

# sys.frames: every entry named the same way, frames of a recursion apart.
inner <- function() { fs <- sys.frames(); lapply(fs, names) }
calling <- function(p, q) { s <- p + q; inner() }
fs <- calling(1, 2)
fs[[length(fs) - 1]]
rec <- function(n) { m <- n * 10; if (n == 0) sys.frames() else rec(n - 1) }
all <- rec(2)
top <- length(all)
lapply(all[(top - 2):top], unlist)

# Changing the copy leaves the frame alone; the frame's attributes stay
# attributes, not an element; a removed local is gone from the copy.
live <- function(a) { a; fr <- sys.frame(); fr$a <- 99; fr$new <- 1; c(a, sys.frame()$a, length(sys.frame()$fr)) }
live(5)
tagged <- function() { frame.attr("tag") <- "t"; z <- 1; fr <- sys.frame(); list(names(fr), attr(fr, "tag")) }
tagged()
gone <- function(a) { x <- 1; y <- 2; here <- sys.nframe(); remove("x", frame = here); names(sys.frame()) }
v <- gone(1)
v
made <- function() { k <- new.frame(list(a = 1, b = "two")); unlist(sys.frame(k)) }
made()
