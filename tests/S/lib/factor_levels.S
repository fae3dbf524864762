# Levels are distinct: factor, levels<- and attr<- refuse repeats, naming
# the argument; cut adds digits until its labels differ; a factor becomes
# its labels as character and as a "string" object.
r <- try(factor(1:3, levels = c(1, 1, 2)))
r <- try(factor(c("a", "b"), levels = c("b", "a", "b", "a")))
r <- try(factor(1:3, labels = c("x", "y", "x")))
f <- factor(c("a", "b", "a"))
r <- try(levels(f) <- c("x", "x"))
r <- try(attr(f, "levels") <- c("u", NA, "u"))
f
levels(f) <- c("x", "y")
f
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
