# Elements stored at the top level take the short road of a function's
# locals: each store must give what the replacement function called by
# name gives (errors included), the object stays the one frame 1 binds and
# the task commits, and the function look-ups still see what frame 1 holds.
same <- function(a, b) if (inherits(a, "Error")) inherits(b, "Error") else identical(a, b)
quiet <- function(e) try(e, silent = T)

# x[[k]] <- v and x[k] <- v at the top level against "[[<-" and "[<-".
# The next slot, beyond (padded with NULL), a name kept, an element
# deleted, a list as the element, subscripts zero, negative and NA, then
# vectors taking a value of another mode.  Typed, the cases are the
# database's: an empty list or vector read from its file is grown.
cases <- list(
    list(list(1, 2, 3), 4, 9), list(list(1, 2, 3), 6, 9), list(list(a = 1, b = 2), 2, "z"),
    list(list(), 1, c(1.5, 2.5)), list(numeric(0), 1, 7),
    list(list(1, 2, 3), 2, NULL), list(list(1, 2), 1, list(7, 8)), list(list(1, 2), 0, 5),
    list(list(1, 2), -1, 5), list(list(1, 2), NA, 5), list(c(1.5, 2.5), 3, 7),
    list(1:3, 2, 2.5), list(c(T, F), 3, T), list(c("a", "b"), 3, "c"))
for (case in cases) {
    k <- case[[2]]
    v <- case[[3]]
    g <- case[[1]]
    e <- quiet(g[[k]] <- v)
    G <- quiet("[[<-"(case[[1]], k, value = v))
    # x[k] <- v of one value, which needs no warning.
    h <- case[[1]]
    H <- NULL
    if (length(v) == 1) {
        quiet(h[k] <- v)
        H <- quiet("[<-"(case[[1]], k, value = v))
    }
    cat(if (inherits(e, "Error")) "error" else deparse(g), same(if (inherits(e, "Error")) e else g, G),
        if (is.null(H)) "" else same(h, if (inherits(H, "Error")) case[[1]] else H), "\n")
}

# Appends of the session's list, and again in a later task (typed, the
# list is the database's by then and the first store brings it back).
l <- list()
for (i in 1:300) l[[length(l) + 1]] <- i
c(length(l), sum(unlist(l)), l[[1]], l[[300]], mode(l[[7]]))
for (i in 1:3) l[[length(l) + 1]] <- i * 10
c(length(l), sum(unlist(l)), l[[303]])
x <- numeric(0)
for (i in 1:200) x[length(x) + 1] <- i / 2
c(length(x), sum(x))

# A vector another name shares is copied before the store; the other
# keeps its values.
x <- c(5, 6, 7)
y <- x
for (i in 1:3) x[i] <- i * 10
list(x, y)

# The function look-ups see frame 1 as the loop changes it: a length made
# part-way is used from then on, a list named length changed in place is
# no function, and a function changed by an element store runs changed.
l <- list()
for (i in 1:4) { if (i == 3) length <- function(x) 0; l[[length(l) + 1]] <- i }
remove("length")
unlist(l)
length <- list(0)
l <- list()
for (i in 1:3) { length[[1]] <- i; l[[length(l) + 1]] <- i }
c(unlist(l), unlist(length))
remove("length")
f <- function() 1
f()
f[[1]] <- quote(2)
f()
