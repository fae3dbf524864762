# Language objects: quoting and deparsing, expression objects, the parts
# of a function, conversions and tests, the modes of language objects,
# do.call, Recall and try.
quote(x + y * 2)
quote(-2^2)
eval(quote(-2^2))
quote((-2)^2)
eval(quote((-2)^2))
quote(f(a, b = 1))
e <- expression(a <- 1 + 2, sin(0), a * 2)
e
length(e)
e[[3]]
e[2]
eval(e)
for(x in e) print(eval(x))
f <- function(x, y = 2) x + y
body(f)
formals(f)$y
names(formals(f))
formals(function() 1)
args(f)
body("f")
m <- list(quote(x), quote(f(x)), quote((x)), e, f, quote(x <- 1), quote(if(x) y), 1, "x")
for(obj in m) cat(mode(obj), is.name(obj), is.call(obj), is.function(obj), "\n")
cl <- as.call(list(as.name("f"), 1, y = 5))
cl
eval(cl)
as.call(cl)
as.name("abc")
mode(as.name("abc"))
do.call("f", list(1, y = 3))
do.call(f, list(10))
do.call("paste", list("a", "b", sep = "-"))
g <- function(n) { h <- function(k) k * 100; do.call("h", list(n)) }
g(2)
fact <- function(n) if(n <= 1) 1 else n * Recall(n - 1)
fact(10)
r <- try(log("a"))
class(r)
r
r <- try(stop("quietly"), silent = T)
r
r$message
try(sqrt(16))
h <- function(v) try(if(v > 1) stop(paste("too big:", v)) else v, silent = T)
h(1)
r <- h(2)
r
# A try inside a try: the outer one still catches what fails after it.
outer <- try({ inner <- try(stop("inner"), silent = T); stop(paste("outer after", class(inner))) }, silent = T)
outer
# A caught error leaves the value of the expression around the try shown.
c(class(try(stop("no"), silent = T)), "shown")
