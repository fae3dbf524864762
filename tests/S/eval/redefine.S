# Functions looked up by name after earlier lines: a redefinition is the
# one called next, and one function's cached definition never answers a
# call of another.  Typed line by line, each line is a task of its own.
f <- function(a) a
f(1)
f <- function(a) -a
f(2)
assign("f", function(a) 10 * a)
f(3)
g <- function(a, b = 2) a + b
g(1)
g <- function(a) a
g(1)
median(c(2147483647, 2147483647))
median(numeric(0))
sum(integer(0))
sum(T, T, 3)
floor(1.5-1.5i)
round(2.5+3.5i)
log(-1+0i)
exp(1)
# A function of the project masks the library's until data takes its name.
options(conflicts.ok = 1)
rev <- function(x) "mine"
rev(1:3)
rev <- 3
rev(1:3)
rev
