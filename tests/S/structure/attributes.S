# Names, dim, attributes and modes, with the errors their checks raise.
# try1 reports an error and goes on: restart sends an error back to it.
restart <- function(on = T, clear = F)
.Internal(restart(on, clear), "S_dummy", T, 7)
try1 <- function(expr, done = F)
{
	restart(T, T)
	if(done) return(invisible())
	done <- T
	expr
}
x <- 1:3
try1(x[[1:2]])
x[[2]]
try1(names(x) <- c("a", "b"))
names(x)
names(x) <- c("a", "b", "c")
x
x[["b"]]
m <- 1:6
try1(dim(m) <- c(2, 2))
dim(m)
dim(m) <- c(2, 3)
dim(m)
m
length(m) <- 2
m
dim(m)
try1(eval(parse(text = "T <- 5")))
T
attr(x, "foo") <- "bar"
attr(x, "foo")
attributes(x)
attr(x, "foo") <- NULL
attributes(x)
mode(x)
storage.mode(1)
mode(x) <- "character"
x
s <- structure(1:6, dim = c(3, 2))
dim(s)
s
class(s)
length(s)
