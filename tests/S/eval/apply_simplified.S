# sapply over plain numbers: the loop keeps the values as a vector while
# each is a plain scalar of one mode, and hands over to a list (simplified
# afterwards as before) at the first value of another kind.  The variable
# the loop rebinds is reused only while nothing else holds its value.
run <- function() {
    print(sapply(1:4, function(x) x * 2.5))
    print(sapply(c(1.5, NA, 3), function(x) x > 2))
    # integer values, then a double: the whole is double, as unlist makes it
    print(sapply(1:4, function(x) if (x > 2) 1.5 else x))
    print(sapply(1:3, function(x) if (x == 3) 1:2 else x))
    # values that hold the argument keep their own numbers
    held <- sapply(1:3, function(x) list(x))
    print(unlist(held))
    mixed <- sapply(1:3, function(x) if (x == 3) list(x) else x)
    print(mode(mixed))
    print(unlist(mixed))
    # arguments through ..., given or empty
    print(sapply(1:3, function(x, k) x * k, k = 3))
    w <- function(v, ...) sapply(v, function(x, ...) x + sum(...), ...)
    print(w(1:3, 10, 20))
    print(w(1:3))
    print(sapply(integer(0), function(x) x))
    print(sapply(c(T, F, NA), function(x) !x))
    print(sapply(1:3, function(x) x, simplify = F))
    print(lapply(c(2, 4), function(x) x / 2))
    invisible()
}
run()
# a longer value midway: a matrix
sapply(1:3, function(x) if (x == 2) c(x, x) else c(x, 0))
options(check = T)
run()
options(check = F)
