# Old-style methods: .Class holds the classes from the matched one on, and
# NextMethod passes on the classes after it, ending at the default.
f <- function(x) UseMethod("f")
f.b <- function(x) list(class = .Class, generic = .Generic, nxt = NextMethod())
f.default <- function(x) .Class
f(structure(1, class = c("a", "b")))
f(structure(1, class = c("a", "b", "c")))
f.a <- function(x) c(.Class, "|", NextMethod()$class)
f(structure(1, class = c("a", "b", "c")))
f(2)
