# A factor turned into text gives its labels, not its codes.
f <- factor(c("lo", "hi"))
paste(f, 1:2)
paste(f, collapse = "+")
a <- factor(c("x", "y", "x"))
b <- factor(c("p", "p", "q"))
levels(factor(paste(a, b, sep = ".")))
as.character(f)
as.vector(f, "character")
# A subset of a factor keeps its levels, or with drop = T only those used.
g <- factor(c("a", "b", "c", "b"))
g[2:4]
g[2:4, drop = T]
levels(g[c(2, 4), drop = T])
g[c(4, NA), drop = T]
o <- ordered(c("s", "m", "l"), levels = c("s", "m", "l"))
o[2:3, drop = T]
