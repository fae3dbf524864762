# options(object.depth) bounds the depth of copies only: under a small
# value tasks go on, values print (through the show generic) and errors
# are reported; a copy deeper than the bound is refused with its own
# message.  The validity checks have a bound of their own.
deep <- function(n) { x <- 1; for(i in 1:n) x <- list(x); x }
d300 <- deep(300)
options(object.depth = 2)
1 + 1
x <- c(a = 1, b = 2)
x
list(1, "two")
r <- try(stop("an error"))
options(object.depth = 200)
r <- try(assign("d0", d300, frame = 0))
exists("d0", frame = 0)
options(object.depth = 0)
assign("d0", d300, frame = 0)
length(get("d0", frame = 0))
