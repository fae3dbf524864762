# Levels are distinct: factor and attr<- refuse repeats, naming the
# argument, and levels<- on a factor merges the levels given one label (or
# named together in a list); cut adds digits until its labels differ; a
# factor becomes its labels as character and as a "string" object;
# ordered factors made from factors keep their levels' order.
r <- try(factor(1:3, levels = c(1, 1, 2)))
r <- try(factor(c("a", "b"), levels = c("b", "a", "b", "a")))
r <- try(factor(1:3, labels = c("x", "y", "x")))
f <- factor(c("a", "b", "a"))
r <- try(attr(f, "levels") <- c("u", NA, "u"))
f
levels(f) <- c("x", "y")
f
m <- factor(c("a", "b", "c", "a", NA))
levels(m) <- c("x", "x", "y")
list(m, codes(m))
m <- factor(c("a", "b", "c", "a"))
levels(m) <- list(x = c("a", "b"), y = "c")
m
o <- ordered(c("lo", "hi", "mid"), levels = c("lo", "mid", "hi"))
levels(o) <- c("lo", "hi", "hi")
list(o, o > "lo")
e <- factor(c("a", "b", "c"))
{
	r <- try(levels(e) <- c("u", "u"))
	r <- try(levels(e) <- list(u = "a", v = "zz"))
	r <- try(levels(e) <- list(u = c("a", "b")))
	r <- try(levels(e) <- list(u = "a", v = c("a", "b", "c")))
	r <- try(levels(e) <- list("a", v = c("b", "c")))
}
sizes <- factor(c("small", "medium", "large"), levels = c("small", "medium", "large"))
list(as.ordered(sizes) > "medium", ordered(sizes) > "medium", levels(ordered(sizes[-1])))
# Three digits make the breaks 1000, 1000 and 1000; four tell them apart.
levels(cut(c(1000, 1001, 1002), 2))
levels(cut(1:10, 3))
lev <- levels(cut(1:2000/7, 1000))
c(length(lev), length(unique(lev)))
g <- factor(c(b = "hi", a = "lo", d = "hi"))
as.character(g)
s <- as.string(factor(c("y", "x", "y"), levels = c("y", "x", "z")))
class(s)
as.character(s)
as.character(levels(s))
# A repeat far down a long set of levels, and a second missing level.
r <- try(attr(f, "levels") <- c(paste("l", 1:5000), "l 17"))
r <- try(attr(f, "levels") <- c(NA, "", NA))
