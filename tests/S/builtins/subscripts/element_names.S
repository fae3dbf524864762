# x[[i]] is the element itself: a vector's element comes without the name
# (or the dimnames) it had, whatever the mode; a list's element keeps its
# own names.  x[i] keeps the name.
x <- list(c(a = 1, b = 2), c(a = as.integer(1), b = as.integer(2)), c(a = T, b = F),
	c(a = 1i, b = 2i), c(a = "p", b = "q"))
for(v in x) cat(mode(v), deparse(v[["b"]]), deparse(v[[2]]), deparse(v["b"]), "\n")
m <- matrix(1:4, 2, dimnames = list(c("r", "s"), c("u", "v")))
deparse(m[[2, 1]])
deparse(m[[3]])
a <- array(1:3, 3, list(c("i", "j", "k")))
deparse(a[["j"]])
list(a = c(x = 1, y = 2), b = 3)[["a"]]
