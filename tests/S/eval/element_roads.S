# An element stored or read inside a function with a subscript computed
# from locals (k + 0, length(l) + 1) takes the short road, which makes no
# value for the subscript; each case must give what the general road gives
# (the assignment at top level, the extraction function called by name),
# errors included.
same <- function(a, b) if (inherits(a, "Error")) inherits(b, "Error") else identical(a, b)
quiet <- function(e) try(e, silent = T)

# Stores: l[[k + 0]] <- v and appends at length(l) + k in a function,
# against the replacement function called by name, which takes the general
# road (the same assignments at top level take the short road too).
store <- function(l, k, v) { l[[k + 0]] <- v; l }
grown <- function(l, k, v) { l[[length(l) + k]] <- v; l }
cases <- list(
    list(list(1, 2, 3), 4, 9),            # the next slot
    list(list(1, 2, 3), 6, 9),            # beyond: padded with NULL
    list(list(a = 1, b = 2), 2, "z"),     # the name at the position kept
    list(list(a = 1, b = 2), 3, 5),       # a named list grown
    list(list(1, 2), 2.9, 5),             # a double subscript, truncated
    list(list(1, 2), 2, NULL),            # NULL deletes
    list(list(1, 2), 5, NULL),            # NULL beyond the end
    list(list(1, 2), 1, list(7, 8)),      # a list as the element
    list(list(), 1, c(1.5, 2.5)),         # a vector into an empty list
    list(list(1, 2), 0, 5),               # zero, negative, NA
    list(list(1, 2), -1, 5),
    list(list(1, 2), NA, 5),
    list(c(1.5, 2.5), 3, 7),              # vectors: an integer into doubles
    list(1:3, 2, 2.5),                    # a double into integers
    list(c(T, F), 3, T),
    list(c("a", "b"), 3, "c"))
for (case in cases) {
    l <- case[[1]]
    k <- case[[2]]
    v <- case[[3]]
    q <- quiet(store(l, k, v))
    a <- quiet(grown(l, k - 3, v))
    g <- quiet("[[<-"(l, k, value = v))
    h <- quiet("[[<-"(l, length(l) + k - 3, value = v))
    cat(if (inherits(q, "Error")) "error" else deparse(q), same(q, g), same(a, h), "\n")
}

# Reads: x[[k + 0]] and x[[k]] as operands against "[["(x, k).
readq <- function(x, k) c(x[[k + 0]] + 0, x[[k]] * 1)
readg <- function(x, k) c("[["(x, k) + 0, "[["(x, k) * 1)
reads <- list(
    list(list(1, 2.5, NA), 2), list(list(1, 2.5, NA), 3), list(list(1, 2.5, NA), 2.7),
    list(c(1.5, NA, 3), 2), list(1:3, 3), list(c(T, NA), 1), list(c(T, NA), 2),
    list(list(c(1, 2)), 1),               # an element that is no scalar
    list(list(NULL), 1), list(list(1), 4), list(c(1, 2), 4),
    list(list("a"), 1), list(c(1, 2), 0), list(c(1, 2), -1), list(c(1, 2), NA))
for (case in reads) {
    r <- quiet(readq(case[[1]], case[[2]]))
    cat(if (inherits(r, "Error")) "error" else deparse(r), same(r, quiet(readg(case[[1]], case[[2]]))), "\n")
}

# Reads at computed positions from both ends, over a list and a vector.
ends <- function(n) {
    l <- vector("list", n)
    x <- numeric(n)
    for (i in 1:n) { l[[i]] <- i; x[[i]] <- i / 2 }
    s <- 0.5
    for (i in 1:n) s <- s + l[[i]] * x[[n + 1 - i]] - l[[-(-i)]]
    s
}
ends(200) == 0.5 + sum((1:200) * (200:1) / 2) - sum(1:200)

# A list another name holds is copied before the store; the other keeps
# its elements.
twice <- function() { l <- list(1, 2); m <- l; l[[length(l) + 1]] <- 3; m[[1]] <- 10; list(l, m) }
twice()

# A classed list's methods, a local [[ and one of the session's take the
# store and the read from the short road.
"[[<-.rec" <- function(x, ..., value) { y <- unclass(x); y[[...]] <- value * 100; class(y) <- "rec"; y }
"[[.rec" <- function(x, ...) 7
classed <- function() { l <- list(1, 2); class(l) <- "rec"; l[[length(l) + 1]] <- 3; c(unclass(l)[[3]], l[[1]] + 0) }
classed()
shadowed <- function() { "[[" <- function(x, i) 99; l <- list(1); l[[1]] + 0 }
shadowed()
plain <- function() { l <- list(1); l[[length(l)]] + 0 }
options(conflicts.ok = 1)
"[[" <- function(x, ...) 42
plain()
remove("[[")
plain()

# The functions of an append's subscript are seen as the loop runs: a local
# length or + made part-way, one of the session, length of another list,
# length as the second operand, and a target no short road reads.
grow <- function(n, at, which) {
    l <- list()
    m <- list(1)
    for (i in 1:n) {
        if (i == at && which == 1) length <- function(x) 0
        if (i == at && which == 2) "+" <- function(a, b) 1
        if (which == 3) l[[length(m) + i]] <- i
        else if (which == 4) l[[1 + length(l)]] <- i
        else l[[length(l) + 1]] <- i
    }
    l
}
upper <- function(n) { L <- list(); for (i in 1:n) L[[length(L) + 1]] <- i; L }
for (w in 1:4) cat(deparse(grow(5, 3, w)), "\n")
cat(deparse(upper(3)), "\n")
length <- function(x) 0
cat(deparse(grow(3, 0, 0)), deparse(upper(3)), "\n")
remove("length")
cat(deparse(grow(3, 0, 0)), "\n")

# Reads as values: x[[k]] bound, handed on as an argument and as a whole
# body, against "[["(x, k); an element is the list's own, a vector's a new
# scalar, and other lists, vectors and subscripts keep the general road.
valq <- function(x, k) { v <- x[[k]]; list(v, c(x[[k]]), (function(l, k) l[[k]])(x, k)) }
valg <- function(x, k) { v <- "[["(x, k); list(v, c("[["(x, k)), "[["(x, k)) }
values <- list(
    list(list(1, c(2, 3), "a", NULL), 2), list(list(1, c(2, 3), "a", NULL), 4),
    list(list(1, c(2, 3)), 2.7), list(list(a = 1, b = list(2)), 2), list(list(function(y) y + 1), 1),
    list(c(a = 1.5, b = 2), 2), list(1:3, 3), list(c(T, NA), 2), list(c(1.5, NA), 2),
    list(c("a", "b"), 2), list(list(1), 4), list(list(1, 2), 0), list(list(1, 2), -1),
    list(list(1, 2), NA), list(list(a = 1, b = 2), "b"), list(NULL, 1))
for (case in values) {
    r <- quiet(valq(case[[1]], case[[2]]))
    cat(if (inherits(r, "Error")) "error" else deparse(r), same(r, quiet(valg(case[[1]], case[[2]]))), "\n")
}
# The element stays the list's when the list goes: a binding of it outlives
# a new value of the list, and a method, a local [[ and one of the session
# take the read from the short road.
kept <- function() { l <- list(c(1, 2), 3); e <- l[[1]]; l <- list(0); l[[1]] <- 9; c(e, l[[1]]) }
kept()
"[[.rec" <- function(x, ...) "method"
byclass <- function() { l <- list(1, 2); class(l) <- "rec"; v <- l[[2]]; v }
byclass()
shadowed <- function() { "[[" <- function(x, i) "local"; l <- list(1); v <- l[[1]]; v }
shadowed()
plain <- function() { l <- list("plain"); v <- l[[1]]; v }
"[[" <- function(x, ...) "session"
plain()
remove("[[")
plain()
