# Factors: levels sorted by default, or given; labels; excluded values.
f <- factor(c("b", "a", "c", "a"))
f
levels(f)
nlevels(f)
codes(f)
is.factor(f)
is.factor(c("a", "b"))
attributes(f)
factor(c(3, 1, 3, 2), levels = c(3, 2, 1))
factor(c(1, 2, 1), labels = c("lo", "hi"))
factor(1:3, labels = "L")
factor(c(3, 1, NA, 3))
factor(c(3, 1, NA, 3), exclude = NULL)
factor(c("x", "y", "z", "y"), exclude = "z")
factor(f)
factor(character(0))
as.factor(c(10, 5, 10))
as.factor(f)
# Subsets keep the levels; values assigned must be levels.
f[2:3]
f[-1]
f[2] <- "c"
f
f == "a"
f != "c"
# Matching is by the levels' texts.
match(f, "c")
f %in% c("a", "b")
match(c("a", "z"), f)
unique(f)
summary.factor(f)
summary.factor(factor(c("u", NA, "v", "u")))
# Ordered factors print their levels with "<" and compare by them.
g <- ordered(c("lo", "hi", "mid", "lo"), levels = c("lo", "mid", "hi"))
g
is.ordered(g)
is.ordered(f)
oldClass(g)
g < "hi"
g >= "mid"
codes(g)
# A class no definition names keeps the object's attributes.
h <- structure(1:4, class = "myclass", note = "kept")
attr(h, "note")
h[5] <- 5
length(h)
inherits(h, "myclass")
inherits(g, c("zz", "factor"), which = T)
unclass(f)
# Tables of one and two factors.
table(c("b", "a", "b", "b"))
table(f)
table(c(1, 2, 2, 3, NA))
table(c(1, 2, 2, 1), c("x", "y", "x", "x"))
t2 <- table(factor(c("a", "b"), levels = c("a", "b", "c")), c(T, F))
t2
dim(t2)
dimnames(t2)
# cut: intervals closed on the right, or on the left; given labels.
cut(c(1, 5, 9, 0), c(0, 3, 6, 10))
cut(c(1, 5, 9, 0), c(0, 3, 6, 10), include.lowest = T)
cut(c(0, 3, 6, 9), c(0, 3, 6, 9), right = F)
cut(c(1, 5, 9), c(0, 5, 10), labels = c("low", "high"))
cut(c(1, 5, 9), 2)
table(cut(c(1, 2, 3, 7, 8, 9), 3))
