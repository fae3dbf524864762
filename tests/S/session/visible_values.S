# A task shows its value unless the value itself is invisible: the
# invisible value of an assign() in an earlier statement does not hide the
# last one, while a function that turns ".Auto.print" off itself still does.
h <- function() { assign("tmp", 3, frame = 1); 5 }
h()
{ assign("b6", 6, frame = 1); 10 }
k <- function() { invisible(1); if(T) 7 }
k()
quiet <- function() { x <- 2; invisible(x) }
quiet()
invisible(h())
s <- function() invisible(8)
s()
s2 <- function() { s() }
s2()
s3 <- function() { v <- s(); v }
s3()
off <- function(v) { assign(".Auto.print", F, frame = 1); v }
off(9)
assign("w", 9, frame = 1)
