# Frames that take many locals, one after another at the same depth: each
# call's frame holds its own names in the order it assigned them, keeps its
# values after the call, and leaves nothing to the next call.

# Locals in the order of each call's own assignments, frames kept apart.
assigned <- function(first) {
	if (first) { x <- 1; y <- 2 } else { y <- 3; x <- 4 }
	a1 <- 1; a2 <- 2; a3 <- 3; a4 <- 4; a5 <- 5; a6 <- 6; a7 <- 7; a8 <- 8; a9 <- 9
	sys.frame()
}
e1 <- assigned(T)
e2 <- assigned(F)
unlist(e1)
unlist(e2)
e3 <- assigned(T)
identical(e1, e3)

# Removal, assign, get and exists in a grown frame; on.exit sees its locals.
changes <- function() {
	b1 <- 1; b2 <- 2; b3 <- 3; b4 <- 4; b5 <- 5; b6 <- 6; b7 <- 7; b8 <- 8; b9 <- 9; b10 <- 10
	on.exit(cat("on exit:", b10, late, "\n"))
	remove("b3", frame = sys.nframe())
	assign("late", b9 * 2, frame = sys.nframe())
	b3 <- 30
	c(b3, get("late", frame = sys.nframe()), exists("b4", frame = sys.nframe()),
		exists("nothere", frame = sys.nframe()))
}
changes()
changes()

# An error in the middle of a call: the next call at the same depth starts
# with none of its names.
fails <- function(k) {
	c1 <- 1; c2 <- 2; c3 <- 3; c4 <- 4; c5 <- 5; c6 <- 6; c7 <- 7; c8 <- 8; c9 <- 9
	if (k) stop("stopped with nine locals")
	c10 <- 10
	c1 + c10
}
fresh <- function() c(exists("c9", frame = sys.nframe()), exists("c10", frame = sys.nframe()))
r <- try(fails(T))
class(r)
fresh()
fails(F)

# Every depth of a recursion keeps its own locals.
deep <- function(n) {
	d1 <- n; d2 <- 2 * n; d3 <- 3 * n; d4 <- 4 * n; d5 <- 5 * n; d6 <- 6 * n; d7 <- 7 * n
	d8 <- 8 * n; d9 <- 9 * n
	if (n == 0) return(0)
	r <- deep(n - 1)
	r + d1 + d9
}
deep(6)
deep(6)

# A reserved name is refused as a local, before and after the frame grew.
reserved <- function(k) {
	if (k) { e1 <- 1; e2 <- 2; e3 <- 3; e4 <- 4; e5 <- 5; e6 <- 6; e7 <- 7; e8 <- 8; e9 <- 9 }
	assign("T", 0, frame = sys.nframe())
}
r <- try(reserved(F))
r <- try(reserved(T))

# More expressions through ... than the last call at the same depth had,
# then fewer: each call sees its own.
exprs <- function(...) c(nargs(), deparse(substitute(..2)), deparse(substitute(..3)))
exprs(a, b + 1, c * 2, d, e, f, g, h, i, j)
exprs(p, q - 1, r / 2)
lists <- function(...) list(...)
u <- 1
unlist(lists(u, u + 1, u + 2, u + 3, u + 4, u + 5, u + 6, u + 7, u + 8))
unlist(lists(a = u, b = u * 10))
