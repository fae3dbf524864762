# Components by name and by position: $ and [[ with their replacements.
# try1 reports an error and goes on: restart sends the error back to it.
try1 <- function(expr, done = F)
{
	restart(T, T)
	if(done) return(invisible())
	done <- T
	expr
}
# $ takes an exact name, else the one name it abbreviates.
l <- list(abc = 1, xyz = 2)
l$ab
l$xyz
l2 <- list(abc = 1, abd = 2)
is.null(l2$ab)
# $<- matches whole names only: a new component is appended.
l$ab <- 3
names(l)
l$ab
l2$ab <- 4
names(l2)
l2[["ab"]]
l$xyz <- NULL
names(l)
length(l)
# [[<- beyond the end pads with NULL components.
v <- list(1, "a", T)
v[[5]] <- 1
length(v)
is.null(v[[4]])
v[[5]]
# $<- on a numeric vector makes a list.
w <- c(1, 2)
w$z <- 3
mode(w)
length(w)
names(w)
w$z
x <- 1:3
try1(x[[1:2]])
x[[2]]
# A [[ or [[<- that selects other than one element names the user's call
# (inside a function too), and the object's data is not written out; a
# failed replacement leaves the object as it was.
y <- c(1, 2, 3)
try1(y[[5:6]] <- 1)
try1(y[[integer(0)]] <- 1)
l3 <- list(a = 1, b = list(c = 2, d = 3))
try1(l3[[list(2, 1:2)]])
try1(l3[[list(2, 1:2)]] <- 0)
put <- function(v, i) { v[[i]] <- 0; v }
try1(put(y, 1:2))
y
is.null(NULL)
is.null(list())
length(NULL)
length(list(1, 2))
# Nested replacements: names(x)[i] <- and l$a$b <-.
names(x) <- c("a", "b", "c")
names(x)[2] <- "q"
names(x)
n <- list(a = list(b = 1))
n$a$b <- 5
n$a$b
"$"(n, "a")$b
