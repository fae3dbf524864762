# Argument matching, switch, loops, on.exit and method dispatch.
k <- function(T) TRUE
k(3)
k(F)
nr <- function() return(a = 1, b = "two")
r <- nr()
r$a
r$b
sw <- function(w) switch(w, a = 1, b = , c = 3, "other")
sw("b")
sw("a")
sw("zz")
switch(2, "x", "y")
loop <- function(n) {
	i <- 0
	while(T) {
		i <- i + 1
		if(i >= n) break
	}
	for(j in 1:10) if(j > 2) break
	c(i, j)
}
loop(4)
ex <- function() {
	on.exit(cat("leaving ex\n"))
	cat("in ex\n")
	"ex value"
}
ex()
gen <- function(x) UseMethod("gen")
gen.default <- function(x) "default"
gen.b <- function(x) c("b", NextMethod("gen"))
gen.a <- function(x) c("a", NextMethod("gen"))
z <- 1
class(z) <- c("a", "b")
gen(z)
gen(1)
print.b <- function(x, ...) {
	cat("an object of class b\n")
	invisible(x)
}
class(z) <- "b"
z
print(z)
invisible(z)
