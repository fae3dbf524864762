# The values lapply and sapply collect are each the result's own: changing
# one changes neither the list walked nor another element, whatever FUN
# returns (a new number, its argument, a list, a text, a constant).
by_loop <- function(X, FUN) {
    L <- as.list(X)
    r <- vector("list", length(L))
    for (i in seq(along = L)) r[[i]] <- FUN(L[[i]])
    r
}
funs <- list(function(x) x * 2.5, function(x) x, function(x) list(x, "a"),
             function(x) paste("v", x), function(x) 7, function(x) x + 0)
inputs <- list(1:5, list(1, 2.5, c(2.5, 3)), c(a = 1, b = 2))
check <- function() {
    bad <- character(0)
    for (X in inputs)
        for (k in seq(along = funs)) {
            kept <- X
            r <- lapply(X, funs[[k]])
            names(r) <- NULL
            if (!identical(r, by_loop(X, funs[[k]]))) bad <- c(bad, paste("value", k))
            if (length(r) > 1) {
                first <- r[[2]]
                r[[1]] <- "changed"
                if (!identical(r[[2]], first) || !identical(X, kept)) bad <- c(bad, paste("shared", k))
            }
        }
    bad
}
check()
options(check = T)
check()
options(check = F)
sapply(1:4, function(x) x * 2.5)
sapply(c(a = 1, b = 2), function(x) -x)
y <- lapply(c(u = 3), function(x) x)
y
y$u <- 0
y
