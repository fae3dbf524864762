# Reports from an old-style replacement method name the user's assignment,
# not the method's call written out with the evaluated arguments; inside a
# function too, and for a method running inside another one.
"[<-.guarded" <- function(x, i, value) stop("guarded elements are fixed")
"[[<-.guarded" <- function(x, i, value) { warning("element kept"); x }
"$<-.guarded" <- function(x, i, value) stop("no components")
g <- structure(1:3, class = "guarded")
r <- try(g[2] <- 5)
r <- try(g$a <- 5)
options(warn = 1)
g[[2]] <- 5
f <- factor(c("a", "b")); f[1] <- "z"
set <- function(x) { x[2:3] <- 0; x }
r <- try(set(g))
"[<-.holder" <- function(x, i, value) {
	inner <- unclass(x)$g
	inner[[1]] <- value
	stop("holders are read-only")
}
h <- structure(list(g = g), class = "holder")
r <- try(h[1] <- 7)
d <- data.frame(a = 1:4)
r <- try(d$a <- 1:3)
r <- try(d[7] <- 1)
d$g <- factor(c("a", "b", "a", "b"))
d[1, "g"] <- "z"
fix <- function(d) { d[2, ] <- list(0, "q"); d }
d2 <- fix(d)
# The user's own replacement functions are reported the same way, and so
# are nested assignments: the user's assignment, never the call
# limit(x, 20) nor a step through the temporaries .A0, .A1.
"limit<-" <- function(x, value) {
	if(value > 10) stop("limit too high")
	attr(x, "limit") <- value
	x
}
"note<-" <- function(x, value) { warning("notes are ignored"); x }
x <- 1:3
r <- try(limit(x) <- 20)
note(x) <- "a"
keep <- function(x) { limit(x) <- 50; x }
r <- try(keep(x))
l <- list(x = x, m = matrix(1:4, 2))
r <- try(limit(l$x) <- 20)
r <- try(names(l$x) <- 1:5)
r <- try(dim(l$m) <- c(3, 3))
limit(l$x) <- 5
attr(l$x, "limit")
# A queued warning (last: the queue is printed at the end of the task).
options(warn = 0)
note(l$x) <- "b"
