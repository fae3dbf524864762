# Expressions and functions back to source text.
deparse(Quote(x <- a + b * c))
deparse(Quote((a + b) * c))
deparse(Quote(if(a) b else c))
deparse(Quote(f(x, y = 2)))
fn <- function(x, y = 2) x + y
deparse(fn)
dput(Quote(a - (b - c)))
body <- function(x, y = 2) {
	z <- x + y
	z * 2
}
dput(body)
# Each level of braces indents by one more blank.
deparse(function(x) { if(x) { y <- 1 } })
dput(c("a", "b"))
v <- dput(Quote(x[1]))
v
deparse(Quote(x), short = T)
# Printing a function or an expression shows its source.
fn
Quote(a * (b + c))
print(body)
