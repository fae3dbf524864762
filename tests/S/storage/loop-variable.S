# The loop variable's value kept by the body (in a list, by two names, by a
# reassignment) stays as it was while the loop goes on.
keep <- list()
for (i in 1:4) keep[[i]] <- i
unlist(keep)
twice <- list()
for (x in c(1.5, 2.5, 3.5)) { a <- x; b <- x; twice[[length(twice) + 1]] <- a }
unlist(twice)
c(a, b)
f <- function() { r <- list(); for (j in 1:3) { r[[j]] <- j; j <- j * 10; r[[j / 10 + 3]] <- j }; r }
unlist(f())
g <- function(n) { s <- 0; k <- NULL; for (j in 1:n) { if (j %% 2 == 0) k <- j; s <- s + j }; c(s, k) }
g(7)
