# Data frames: built from vectors (character becoming factors), matrices,
# lists and other frames, printed with their row names.
x <- c(3.5, 1, 2, 10)
g <- c("b", "a", "b", "c")
d <- data.frame(x, g, n = 1:4)
d
is.data.frame(d)
is.data.frame(list(1))
is.factor(d$g)
levels(d$g)
c(dim(d), nrow(d), ncol(d), length(d))
names(d)
row.names(d)
dimnames(d)
data.frame(m = matrix(1:4, 2), k = c(a = 5, b = 6))
data.frame(matrix(1:4, 2, dimnames = list(NULL, c("u", "v"))))
data.frame(a = 1:4, b = 0)
data.frame(a = 1:3, id = c("x", "y", "z"), row.names = "id")
data.frame(a = 1:2, row.names = c("first", "second"))
data.frame(d[1:2, c("x", "n")], extra = c(T, F))
data.frame()
as.data.frame(list(p = 1:2, q = c("u", "v")))
as.data.frame(matrix(1:4, 2))
as.data.frame(d)
# Columns by $, [[ and [j]; rows and columns by [i, j], a single column
# dropping to its vector unless drop = F; rows by number, logical, name.
d$x
d[["n"]]
d[[2]]
d["n"]
d[2, ]
d[-1, "g"]
d[, "x", drop = F]
d[d$x > 1.5, c("x", "n")]
d[c(2, 2), ]
d[2, 1]
d[d$x > 100, ]
e <- data.frame(v = 1:3, row.names = c("r1", "r2", "r3"))
e["r2", ]
e[c("r3", "r1"), , drop = F]
# Replacements: whole columns (recycled to the rows, NULL dropping them)
# and elements of chosen rows; factor columns keep their levels.
d$y <- d$x * 2
d[["z"]] <- 1
d["w"] <- c(10, 20)
d[2, "x"] <- 99
d[d$n > 2, "g"] <- "a"
d[1, c("n", "z")] <- c(-1, -2)
d
# Whole rows, the columns left empty: a vector goes across the row, a list
# gives each column its value; the names stay.
f <- data.frame(a = 1:3, b = c(2.5, 3, 4))
f[2, ] <- c(10, 20)
f[f$a > 5, ] <- list(0, 1)
f[c(T, F, T), ] <- 7
f
d$z <- NULL
d["w"] <- NULL
d
names(d) <- c("p", "q", "r", "s")
row.names(d) <- c("a", "b", "c", "d")
d
dimnames(e) <- list(c("u", "v", "w"), "value")
e
# rbind matches columns by name and joins factor levels; cbind adds columns.
f1 <- data.frame(k = 1:2, l = c("a", "b"))
f2 <- data.frame(l = c("c", "a"), k = 3:4)
rbind(f1, f2)
levels(rbind(f1, f2)$l)
rbind(f1, list(9, "b"))
cbind(f1, m = c(T, F))
cbind(f1, f2)
# Summaries: one column of names and values per variable.
summary(data.frame(x = c(3.5, 1, 2, NA), g = g, t = c(T, F, T, T)))
# as.matrix of a frame (numeric, or character when any column is not),
# of a vector and of a matrix.
as.matrix(data.frame(a = 1:2, b = c(0.5, 1)))
as.matrix(f1)
as.matrix(c(a = 1, b = 2))
as.matrix(matrix(1:4, 2))
# Missing values: which ones, and the actions of a model frame.
h <- data.frame(u = c(1, NA, 3, 4), v = c("a", "b", NA, "d"))
is.na(h)
na.omit(h)
na.action(na.omit(h))
na.fail(h[c(1, 4), ])
make.row.names(list(c(a = 1, b = 2)))
make.row.names(list(1:3))
make.row.names(list(1:2), c(7, 8))
format(d)
print(data.frame(a = c(1.123456, 2)), digits = 3)
# A matrix column prints and converts as its own columns.
mc <- data.frame(a = 1:3)
mc$m <- matrix(1:6, 3)
mc$f <- factor(c("u", "v", "u"))
mc
g <- matrix(c(0.5, 1, 2, 4), 2)
dimnames(g) <- list(NULL, c("p", "q"))
mg <- data.frame(a = 1:2)
mg$g <- g
as.matrix(mg)
# na.omit of a vector leaves out its missing elements, of a matrix the rows
# that hold one; both record what they left out.
v <- na.omit(c(a = 1, b = NA, c = 3, d = NA))
c(v)
unclass(attr(v, "na.action"))
m <- na.omit(matrix(c(1, NA, 3, 4, 5, NA), 3, dimnames = list(c("r1", "r2", "r3"), NULL)))
m[, 1:2, drop = F]
unclass(attr(m, "na.action"))
# Rows past the last extend the frame: the next row by number, rows further
# on (those between are missing), a new row name, flags longer than the
# rows; a factor column takes a level of its own or is missing, a matrix
# column gains missing rows, and one assignment may add rows and a column.
d <- data.frame(x = 1:3, y = c(2.5, 3, 1))
d[4, ] <- c(9, 9)
d[6, "y"] <- 7
d
e <- data.frame(x = 1:2, f = factor(c("a", "b")), row.names = c("p", "q"))
e["r", ] <- list(5, "a")
e[c(T, F, F, T), "x"] <- 0
e
levels(e$f)
mc <- data.frame(a = 1:2)
mc$m <- matrix(1:4, 2)
mc[3, "a"] <- 3
mc[c("4", "5"), "z"] <- c(T, F)
dim(mc)
mc$m
mc
