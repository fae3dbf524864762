# Elements assigned in loops, whose values nothing keeps: each iteration
# gives back the header it made for the value, the subscript's temporary
# and the loop variable's old header, while every value the lists, vectors
# and names hold stays as it was.

# Appends whose subscript is computed; the last statement of braces too.
app <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; l }
r <- app(300)
c(length(r), sum(unlist(r)), r[[1]], r[[300]], mode(r[[7]]))
two <- function(n) { l <- list(); for (i in 1:n) { v <- i * 2; l[[length(l) + 1]] <- v }; l }
unlist(two(5))
w <- function() { l <- list(); i <- 0; while (i < 4) { i <- i + 1; l[[length(l) + 1]] <- i }; unlist(l) }
w()

# The loop variable's value held by two elements, then by one.
both <- function(n) { l <- list(0, 0); for (i in 1:n) { l[[1]] <- i; l[[2]] <- i }; unlist(l) }
both(50)
half <- function(n) { l <- list(0, 0); for (i in 1:n) { l[[1]] <- i; if (i < 3) l[[2]] <- i }; unlist(l) }
half(40)

# A list appended to itself, a vector assigned into itself, a vector
# another name shares: the copies are made and the others stay.
nest <- function() { l <- list(1); for (i in 1:2) l[[length(l) + 1]] <- l; l }
s <- nest()
c(length(s), length(s[[2]]), length(s[[3]]), length(s[[3]][[2]]), s[[3]][[2]][[1]])
shared <- function() { x <- c(5, 6, 7); y <- x; for (i in 1:3) x[(i)] <- i * 10; list(x, y) }
shared()
after <- function() { l <- list(); for (i in 1:3) { l[[i]] <- i; l[[i]] <- l[[i]] + 10 }; unlist(l) }
after()

# A kept value of the same assignment, and doubles into integers.
keep <- function() { x <- 1:3; for (i in 1:3) y <- (x[(i)] <- i * 100); c(x, y) }
keep()
grow <- function(n) { x <- numeric(0); for (i in 1:n) x[length(x) + 1] <- i / 2; c(length(x), sum(x)) }
grow(1000)
