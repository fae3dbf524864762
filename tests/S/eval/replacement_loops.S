# Replacement calls repeated in loops, whose values nothing keeps: each
# iteration gives back the headers it made (the value's, the component it
# replaced when that is the same again, the names gathered for a list's
# subscript) while every value the objects and their sharers hold stays.

# One shape per row: the loop's result at two lengths.
nm <- c("a", "b", "c")
shapes <- list(
  names = function(n, nm) { y <- 1:3; for (i in 1:n) names(y) <- nm; y },
  attrs = function(n, nm) {
    y <- 1:3
    for (i in 1:n) { attr(y, "u") <- i; dim(y) <- 3; class(y) <- "k" }
    list(as.vector(y), attr(y, "u"), dim(y), class(y))
  },
  elements = function(n, nm) { y <- list(a = 1); for (i in 1:n) { y$a <- i; y[["b"]] <- i }; y },
  cell = function(n, nm) { m <- matrix(0, 3, 3); for (i in 1:n) m[1, 2] <- i; m },
  counts = function(n, nm) { x <- numeric(10); for (i in 1:n) x[i %% 10 + 1] <- x[i %% 10 + 1] + 1; x })
for (s in names(shapes)) { cat(s, ":\n"); print(shapes[[s]](3, nm)); print(shapes[[s]](2000, nm)) }

# Sharers keep their values: another name for the object, the value's own
# name changed after the loop, a dim vector changed after it was stored.
sharing <- function(nm) {
  y <- 1:3; z <- y
  for (i in 1:3) names(y) <- nm
  nm[1] <- "q"
  d <- 3; w <- 4:6
  for (i in 1:3) dim(w) <- d
  d[1] <- 99
  m <- matrix(0, 2, 2); m2 <- m
  for (i in 1:3) m[1, 2] <- i
  l <- list(a = 1); l2 <- l
  for (i in 1:3) { l$a <- i; l[["b"]] <- i * 10 }
  list(y = y, z = z, nm = nm, dim = dim(w), d = d, m = m, m2 = m2, l = l, l2 = l2)
}
sharing(nm)

# NULL removes, the assignment's value is the value assigned, a user
# replacement function and a class method take their roads.
misc <- function() {
  y <- 1:3
  for (i in 1:3) { attr(y, "u") <- i; attr(y, "u") <- NULL }
  r <- (names(y) <- c("p", "q", "r"))
  "second<-" <- function(x, value) { x[2] <- value; x }
  v <- c(1.5, 2.5, 3.5)
  for (i in 1:4) second(v) <- i
  "names<-.k" <- function(x, value) { attr(x, "seen") <- value; x }
  k <- structure(1:2, class = "k")
  for (i in 1:2) names(k) <- c("s", "t")
  list(y = y, attributes = attributes(y), r = r, v = v, seen = attr(k, "seen"))
}
misc()

# An error in the middle of a replacement leaves the variable as it was.
broken <- function() {
  y <- 1:4
  for (i in 1:2) { names(y) <- c("a", "b", "c", "d"); r <- try(dim(y) <- 3) }
  m <- matrix(1:4, 2, 2)
  r2 <- try(m[3, 1] <- 5)
  list(y = y, m = m)
}
broken()

# An element replaced while a call's arguments hold it, or while another
# element or a variable holds its values: those keep what they had.
inflight <- function() {
  y <- list(a = c(1, 2), b = 3)
  r <- list(y$a, y[["a"]] <- 7, y$a)
  z <- y$b
  for (i in 1:3) { y$b <- i; y$a <- z; y[["c"]] <- y$b }
  list(r = r, y = y, z = z)
}
inflight()

# Elements of a named vector by name (the names stay the vector's own, or
# grow), and subscripts computed each time.
named <- function(n) {
  y <- c(a = 1, b = 2); z <- y
  for (i in 1:n) { y["a"] <- i; y[c("b", "a")] <- c(i, 2) }
  y["c"] <- 5
  y[5] <- 6
  m <- matrix(0, 2, 3)
  for (i in 1:n) m[1, i %% 3 + 1] <- i
  list(y = y, z = z, m = m)
}
named(7)
