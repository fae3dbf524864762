# One-element integer, logical and single elements of a list keep their
# value in their own header: a copy, a change, growth, a coercion, a move
# to the caller's frame and compiled code writing into one must each see
# the value as an ordinary vector's.
grow <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; l }
l <- grow(4)
l[[5]] <- TRUE
l[[6]] <- as.single(2.5)
sapply(l, mode)
unlist(l)
# Copy on modify: a copy of the list, an element taken out, a list made
# from another's elements.
m <- l
m[[2]][1] <- as.integer(99)
y <- l[[3]]
y[1] <- as.integer(-3)
z <- list(l[[1]], l[[1]])
z[[1]] <- z[[1]] + as.integer(10)
c(l[[2]], m[[2]], l[[3]], y, l[[1]], z[[1]], z[[2]])
# Growth from one element to many, in place and through c().
l[[1]][2:6] <- 11:15
l[[1]]
l[[2]] <- c(l[[2]], as.integer(7), as.integer(8))
l[[2]]
l[[4]][10] <- as.integer(1)
l[[4]]
# A change of mode in place, attributes, names.
l[[3]][1] <- 0.5
l[[3]]
names(l[[5]]) <- "flag"
l[[5]]
attr(l[[6]], "unit") <- "cm"
attributes(l[[6]])
mode(l[[6]])
# Elements made in a called frame, handed through two frames and freed
# there, many times over.
twoframes <- function() { r <- grow(50); r[[51]] <- as.integer(0); r }
s <- 0
for (k in 1:40) s <- s + sum(unlist(twoframes()))
s
nested <- function() { a <- grow(3); list(a, grow(2), a[[3]]) }
w <- nested()
w[[1]][[3]] <- as.integer(30)
unlist(w)
# A loop over the elements and a list apply.
t <- as.integer(0)
for (e in grow(10)) t <- t + e
t
unlist(lapply(grow(5), function(v) { v[1] <- v * as.integer(2); v }))
identical(grow(3), list(as.integer(1), as.integer(2), as.integer(3)))
dput(grow(3))
# Compiled code writing into a one-element argument under COPY=F: the
# caller's object itself when bound to a name, never the list's element.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
dyn.load(lib)
g <- grow(3)
r <- .C("ff_add_int", g[[2]], as.integer(40), COPY = c(F, T))
c(r[[1]], g[[2]])
byref <- function() {
	k <- grow(2)
	v <- k[[1]]
	w <- k[[2]]
	k[[1]] <- 0
	.C("ff_add_int", v, as.integer(5), COPY = c(F, T))
	.C("ff_add_int", w, as.integer(5), COPY = c(F, T))
	c(v, k[[2]])
}
byref()
