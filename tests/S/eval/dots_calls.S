# Calls made through ... in a loop (lapply's): the values are the calls',
# and a value or binding that holds the call itself keeps it whole.
add <- function(x, y) x + y
unlist(lapply(1:3, add, y = 0.5))
unlist(lapply(c(a = 1, b = 2), add, 10))
sapply(1:4, function(x, k) x * k, k = 2.5)
calls <- lapply(1:2, function(x, ...) sys.call(), 7)
calls
matched <- lapply(1:2, function(x, y) match.call(), y = "u")
matched
# A call kept by a binding in the caller's frame while the value is a number.
keep <- function(x, ...) { assign("last.call", sys.call(), frame = sys.parent()); x * 2 }
run <- function(...) { v <- keep(3, ...); list(v, last.call) }
print(run(4))
wrap <- function(...) paste(..., sep = "-")
for (i in 1:3) print(wrap(i, "x"))
# Values kept in a list, as a binding, as an attribute, and dropped.
kept <- list()
for (i in 1:3) {
    v <- add(i, 0.25)
    kept[[i]] <- structure(v, tag = wrap(i, "t"))
    dropped <- wrap(i, "d")
}
unlist(kept)
sapply(kept, function(k) attr(k, "tag"))
dropped
options(check = T)
unlist(lapply(1:3, add, y = 0.5))
lapply(1:2, function(x, ...) sys.call(), 7)
print(run(4))
options(check = F)
