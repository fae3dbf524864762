# && and || on every pair of T, F and NA and on numbers, the second operand
# left alone once the first decides; operands that are no single logical
# value reported as before, naming the user's call; a user's && in place.
f <- function(a, b) c(a && b, a || b)
for(a in list(T, F, NA)) for(b in list(T, F, NA)) print(c(a, b, f(a, b)))
f(1, 0)
f(2.5, NA)
f(NaN, T)
said <- function(x) { cat("evaluated", x, "\n"); T }
c(F && said(1), T || said(2), T && said(3), F || said(4))
h <- function(x) if(x > 0 && x < 10) "in" else "out"
c(h(5), h(50))
m <- function(x) missing(x) || x
c(m(), m(F))
options(warn = 1)
e1 <- function(a) a && T
try(e1(NULL))
e1(c(T, F))
e1("x")
try(e1(list(T)))
e2 <- function(b) T || b
e2(NULL)
e3 <- function(b) F || b
try(e3(NULL))
e3(c(F, T))
named <- function(v) length(v) != 1 || is.na(v)
c(named(c(a = 1)), named(c(a = NA)), named(1:2))
e4 <- function() stop("inside") && T
try(e4())
p <- function() { "||" <- function(e1, e2) "local"; T || F }
p()
x <- 3
while(x > 0 && x != 1) x <- x - 1
x
