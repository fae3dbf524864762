# Each frame counts its call while it runs and gives the count back when
# it is left.  Calls made as temporaries, calls bound to names and changed
# through another name, calls kept from inside their frames, calls of
# methods and calls left by errors, each at the same depth many times.

g <- function(x) sys.call()
kept <- list()
for (i in 1:100) kept[[i]] <- eval(call("g", i))
c(length(kept), deparse(kept[[1]]), deparse(kept[[100]]))

# A call bound to a name, evaluated again and again, then copied and the
# copy changed: the bound call stays as it was.
cl <- quote(g(1))
for (i in 1:50) r <- eval(cl)
cl2 <- cl
cl2[[2]] <- 5
c(deparse(eval(cl)), deparse(eval(cl2)), deparse(cl), deparse(r))

# A temporary call whose function fails: the frame is left by the error,
# and the same depth is used again by the same kind of call.
bad <- function(x) if (x > 2) stop("too big") else x
res <- numeric(5)
for (i in 1:5) { r <- try(eval(call("bad", i))); res[i] <- if (is.numeric(r)) r else -i }
res
deparse(eval(call("g", quote(a + b))))

# A method reached through a generic reports and keeps its call.
show1 <- function(x, ...) UseMethod("show1")
show1.thing <- function(x, ...) sys.call()
obj <- structure(1, class = "thing")
calls <- lapply(1:20, function(i) show1(obj))
c(length(calls), deparse(calls[[20]]))
