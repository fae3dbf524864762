# Functions found by name beyond the calling frame are remembered until an
# assignment or removal could change the answer: in frame 1 (one batch
# task), in the working data (line by line), or shadowing an operator.
f <- function() "first"
g <- function() f()
g()
f <- function() "second"
g()
h <- function(n) { s <- 0; for (i in 1:n) s <- s + i; s }
h(3)
"+" <- function(e1, e2) "shadowed"
1 + 2
h(3)
rm("+")
1 + 2
h(3)
k <- function() { f <- function() "local"; f() }
k()
g()
rm(f)
exists("f")
