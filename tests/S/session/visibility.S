# Whether a top-level value is shown follows that value alone: a call that
# makes its own value invisible hides it, not the value of the expression
# that contains the call, nor of a later one.
h <- function() { assign("tmp", 3, frame = 1); 5 }
h()
x <- h(); x
{ assign("b6", 6, frame = 1); 10 }
opts <- function() { options(digits = 7); 0 }
opts()
# invisible() in a lazy argument hides the argument's value only.
forced <- function(x) { x; 7 }
forced(invisible(1))
same <- function(x) x
same(invisible(2))
c(invisible(3), 4)
lapply(1:2, function(i) invisible(i))
# A function whose value is an invisible value hands that on; anything
# else built on it shows.
quiet <- function() invisible(8)
quiet()
passes <- function() quiet()
passes()
kept <- function() { v <- quiet(); v }
kept()
(quiet())
# A built-in operator's value shows whatever its operands were.
quiet() + 1
-quiet()
quiet() * 2 > 10
hidden <- function(x) invisible(x)
hidden(T) && T
picked <- function(k) switch(k, a = invisible(1), b = 2)
picked("a")
picked("b")
cond <- function(a) if(a) invisible("i") else "v"
cond(T)
cond(F)
eval(Quote(invisible(9)))
eval(Quote(9))
early <- function() { return(invisible(11)); 12 }
early()
exits <- function() { on.exit(invisible(0)); 13 }
exits()
print.shy <- function(x, ...) { cat("shy\n"); invisible(x) }
s <- structure(1, class = "shy")
s
print(s)
# A file sourced with auto.print shows what typed lines would.
invisible(writeStringToFile("shown.S", "h()\ninvisible(1)\nforced(invisible(2))\n"))
source("shown.S", auto.print = T)
