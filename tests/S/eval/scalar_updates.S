# Arithmetic on scalars inside functions, as a user sees it: a number that
# a name holds changes only that name, whoever else was given it before.
# A second name, a list element, a promise and another frame each keep the
# value they were given.
secondName <- function() { s <- 1; s <- s + 1; t <- s; s <- s + 1; t <- t * 10; c(s, t) }
secondName()
listElement <- function() { l <- list(); k <- 0; for (i in 1:3) { k <- k + i; l[[i]] <- k }; unlist(l) }
listElement()
loopCopy <- function() { l <- list(); for (i in 1:3) { j <- i; j <- j + 1; l[[i]] <- j }; unlist(l) }
loopCopy()
# The callee forces its first argument, then the second changes the
# caller's number: the callee's copy keeps the old one.
keep <- function(a, b) { x <- a; b; c(x, a) }
promised <- function() { s <- 0; s <- s + 1; r <- keep(s, s <- s + 10); c(r, s) }
promised()
# An argument changed by the callee leaves the caller's variable alone.
bump <- function(n) { for (i in 1:3) n <- n + 1; n }
caller <- function() { m <- 1; m <- m + 1; c(bump(m), m) }
caller()
m <- 5
c(bump(m), m)
# A value handed back by a function and held twice.
count <- function() { s <- 0; for (i in 1:3) s <- s + i; s }
twice <- function() { a <- count(); b <- a; for (i in 1:3) a <- a + 1; c(a, b) }
twice()
# A value read from the caller's frame by the callee keeps what it was.
peek <- function() get("s", frame = sys.parent())
peeked <- function() { s <- 1; s <- s + 1; p <- peek(); s <- s + 1; p <- p * 10; c(s, p) }
peeked()
# A replacement function changes its own copy only.
"inc<-" <- function(x, value) { x <- x + value; x <- x + 0; x }
replaced <- function() { v <- 1; v <- v + 1; w <- v; inc(v) <- 2; c(v, w) }
replaced()
# A condition of a loop or an if made by an operator.
countTo <- function(n) { i <- 0; while (i < n) i <- i + 1; i }
countTo(5)
countTo(0)
sign3 <- function(x) if (x < 0) -1 else if (x == 0) 0 else 1
c(sign3(-2), sign3(0), sign3(7.5))
