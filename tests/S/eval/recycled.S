# Scalars made and dropped in a loop give their blocks back at once and the
# next ones take them; a value kept along the way (in a list, under a second
# name, as an argument) never shows a later scalar's value.
f <- function(n) {
  keep <- list()
  s <- 0
  for (i in 1:n) {
    s <- s + i
    if (i %% 4 == 0) keep[[length(keep) + 1]] <- s
  }
  keep
}
unlist(f(20))
g <- function() { a <- 1.5; b <- a; for (i in 1:10) a <- a + 1; c(a, b) }
g()
h <- function(x) { y <- x; x <- x * 2; z <- 0; for (i in 1:5) z <- z + i; c(x, y, z) }
h(3)
k <- function(n) { v <- numeric(0); for (i in 1:n) { t <- i / 2; v <- c(v, t) }; v }
k(6)
