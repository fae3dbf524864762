# S_qapply: each element bound to a name in a frame, the expression's
# value put in its place; S_ProgName: the program's name.
g <- function(l) {
	k <- 10
	.Call("S_qapply", l, quote(el * k + length(el)), "el", sys.nframe())
}
g(list(1, 2:3, 4))
h <- function() .Call("S_qapply", list(a = "x", b = "y"), quote(paste(el, el)), "el", sys.nframe())
h()
f <- function() .Call("S_qapply", list(1, 2), quote(el), "el", sys.nframe())
f()
nchar(.C("S_ProgName", "")[[1]]) > 0
