# Names, dim, length, attributes, tsp, levels and modes, with the errors
# their checks raise.  try1 reports an error and goes on.
try1 <- function(expr, done = F)
{
	restart(T, T)
	if(done) return(invisible())
	done <- T
	expr
}
x <- 1:3
try1(names(x) <- c("a", "b"))
is.null(names(x))
names(x) <- c("a", "b", "c")
names(x)
x[["b"]]
names(x) <- NULL
is.null(names(x))
# dim must fit the data; length<- drops it.
m <- 1:6
try1(dim(m) <- c(2, 2))
is.null(dim(m))
dim(m) <- c(2, 3)
dim(m)
dimnames(m) <- list(c("a", "b"), NULL)
dimnames(m)[[1]]
is.null(dimnames(m)[[2]])
length(m) <- 2
m
is.null(dim(m))
y <- 1:3
length(y) <- 5
y
z <- c("a", "b")
length(z) <- 3
z
# T is a constant: no assignment may bind it.
try1(.Internal(assign("T", 5, 0), "S_assign", T, 0))
T
# attr, attributes and structure.
attr(x, "foo") <- "bar"
attr(x, "foo")
attr(x, "foo") <- NULL
is.null(attr(x, "foo"))
a <- structure(1:4, foo = "bar", names = c("w", "x", "y", "z"))
names(attributes(a))
attr(a, "foo")
names(a)
attributes(a) <- NULL
is.null(names(a))
b <- 1:3
attributes(b) <- list(names = c("p", "q", "r"))
names(b)
s <- structure(1:6, dim = c(3, 2))
dim(s)
class(s)
length(s)
# tsp must fit the length; levels must cover the codes.
t1 <- 1:12
tsp(t1) <- c(1, 3.75, 4)
tsp(t1)
t2 <- 1:6
try1(tsp(t2) <- c(1, 2, 4))
f <- c(1, 3, 2)
levels(f) <- c("lo", "mid", "hi")
levels(f)
try1(levels(f) <- c("lo", "mid"))
# mode, storage.mode and their replacements.
mode(x)
storage.mode(x)
storage.mode(x) <- "double"
storage.mode(x)
mode(x)
mode(x) <- "character"
x
class(x) <- "foo"
class(x)
mode(list())
mode(NULL)
mode(T)
mode(sum)
# A named vector keeps its names when it gets another attribute or a class,
# and when they go again.
n1 <- c(a = 1, b = 2)
attr(n1, "note") <- "kept"
names(n1)
n2 <- 1:2
names(n2) <- c("p", "q")
class(n2) <- "tagged"
names(n2)
names(attributes(n2))
attr(n1, "note") <- NULL
class(n2) <- NULL
n1
n2
