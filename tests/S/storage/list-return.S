# Lists handed back by a call and dropped by the caller: the elements keep
# their values however they are shared, bound or nested.
grow <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; l }
r <- grow(5)
unlist(r)
r[[5]] <- 50
unlist(r)
{ grow(1000); 0 }
for (k in 1:3) grow(200)
s <- 0
for (k in 1:20) { g <- grow(k); s <- s + sum(unlist(g)) }
s
# One element twice in the list, and one also bound by the caller.
y <- 2.5
twice <- function(v) { l <- list(); a <- 1.5; l[[1]] <- a; l[[2]] <- a; l[[3]] <- v; l[[4]] <- v; l }
w <- twice(y)
w[[1]] <- 9
w[[3]] <- -1
unlist(w)
y
{ twice(y); twice(y); 0 }
y
# An element bound in the frame that returns the list.
kept <- function() { x <- c(1.5, 2.5); l <- list(x, x * 2); x[1] <- 0; l }
unlist(kept())
# Nested lists and named elements, through two frames.
build_nested <- function() { l <- list(); l[["a"]] <- 1.5; l[["b"]] <- list(2, list(3.5, 4)); l }
wrap <- function() { r <- build_nested(); r[["c"]] <- 5; r }
o <- wrap()
names(o)
o$b[[2]][[1]]
unlist(o)
{ wrap(); 0 }
# A replacement function's frame hands its list back too.
"second<-" <- function(x, value) { x[[2]] <- value; x }
v <- list(1, 2, 3)
second(v) <- 20
unlist(v)
u <- v
second(u) <- 30
unlist(v)
unlist(u)
# Lists of other kinds of elements: texts, logicals, NULL, NA.
mixed <- function() { l <- list(); l[[1]] <- "a"; l[[2]] <- TRUE; l[[3]] <- NA; l[[4]] <- 2i; l[[5]] <- list(); l }
m <- mixed()
length(m)
m[[1]]
m[[4]]
{ mixed(); 0 }
# A list handed to a call goes with that call's frame, unless the caller
# keeps it.
total <- function(r) sum(unlist(r))
total(grow(100))
for (k in 1:3) print(total(grow(10 * k)))
g <- grow(4)
total(g)
total(g)
unlist(g)
pick <- function(r) r[[2]]
p2 <- pick(grow(3))
p2
# A long list whose elements fill many header buckets, with texts among the
# numbers and one element also bound in the frame that returns it.
long <- function(n) { l <- list(); for (i in 1:n) { l[[length(l) + 1]] <- i; if (i %% 97 == 0) l[[length(l) + 1]] <- "s" }; k <- l[[500]]; l }
L <- long(2000)
length(L)
c(L[[1]], L[[97]], L[[500]], L[[2020]])
L[[98]]
sum(unlist(L[sapply(L, is.numeric)]))
L[[1]] <- 0
M <- long(2000)
c(L[[1]], M[[1]], length(M))
