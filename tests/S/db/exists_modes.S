# exists() with a mode reads a structure (a named vector, a list with
# attributes) whole when its header alone cannot tell its mode, on every
# database; apropos() asks that of the names that match.
z <- c(a = 1)
l <- structure(list(1), class = "tagged")
f <- function() 1
c(exists("z", mode = "numeric"), exists("z", mode = "list"), exists("z"))
c(exists("l", mode = "list"), exists("l", mode = "numeric"))
c(exists("z", mode = "numeric", where = 1), exists("z", mode = "function", where = 1),
	exists("f", mode = "function", where = 1), exists("f", mode = "numeric", where = 1))
found <- apropos("clust")
c(length(found) > 0, all(regexpr("clust", found) > 0))
