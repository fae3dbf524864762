# Replacements repeated in a loop inside a function: each stored value stays
# intact after later replacements, and copies taken in between keep theirs.
f <- function(n) {
	l <- vector("list", n)
	before <- l
	for(i in 1:n) l[[i]] <- c(i, i * i)
	middle <- l
	for(i in 1:n) l[[i]] <- l[[i]] * 2
	for(i in 1:n) l[[length(l) + 1]] <- i
	list(l[[3]], middle[[3]], before[[3]], length(l), l[[n + 2]])
}
f(5)
g <- function(n) {
	x <- numeric(0)
	for(i in 1:n) x[i] <- i / 2
	y <- x
	for(i in 1:n) x[i] <- x[i] + 10
	names(x) <- c("a", "b", "c", "d")[1:n]
	for(i in 1:n) names(x)[i] <- c("A", "B", "C", "D")[i]
	attr(y, "tag") <- "kept"
	list(x, y, attributes(y)$tag)
}
g(4)
h <- function(n) {
	a <- list(p = 1:3, q = "s")
	b <- a
	for(i in 1:n) a$p[i] <- 100 * i
	list(a, b)
}
h(2)
# Elements replaced by position keep their names; new ones have none.
k <- function() {
	l <- list(a = 1, b = 2)
	for(i in 1:3) l[[i]] <- i * 10
	l[["c"]] <- 5
	l[[2.0]] <- "two"
	l
}
k()
names(k())
# Strings stored one at a time into a character vector: values made in
# frames that are gone by the time they are read, missing strings, a copy
# taken between the stores, stores that grow the vector and one that reads
# the vector itself.
label <- function(i) paste("s", i, sep = "")
cs <- function(n) {
	v <- character(n)
	for(i in 1:n) v[i] <- label(i)
	kept <- v
	for(i in seq(2, n, by = 2)) v[i] <- NA
	v[n + 2] <- label(99)
	v[2:3] <- v[1:2]
	list(v, kept, is.na(v))
}
cs(4)
top <- character(3)
for(i in 1:3) top[i] <- label(10 * i)
for(i in 1:3) top[i] <- paste(top[i], top[4 - i], sep = "+")
top
nchar(top)
