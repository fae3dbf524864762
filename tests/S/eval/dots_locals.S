# The ..i locals of a call through ...: constants and expressions mixed,
# each argument evaluated once, what substitute and missing see of them,
# and more of them than a short list holds.
count <- 0
tick <- function(v) { count <<- count + 1; v }
both <- function(...) list(..2, ..2, ..1)
both(tick(1), tick(2))
count
mixed <- function(...) c(...)
mixed(1, tick(2), 3, tick(4), 5)
count
said <- function(...) list(substitute(..1), substitute(..2), substitute(..3))
said(7, a + b, "z")
absent <- function(a, ...) c(missing(a), nargs())
absent(, 2, x + 1)
long <- function(...) sum(...)
long(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, tick(17), 18, tick(19), 20)
count
nested <- function(...) inner(10, ...)
inner <- function(x, ...) x + max(..., na.rm = T)
r <- double(3)
for (i in 1:3) r[i] <- nested(i, NA, tick(i * 2))
r
count
# The ..i of a frame made before are kept: a second pass reads them again.
again <- function(...) { first <- c(...); second <- c(...); list(first, second) }
again(tick(1), 2)
count
