# Old-style methods: .Class holds the classes from the matched one on, and
# NextMethod passes on the classes after it, ending at the default.  The
# longer class vector given for "a" the second time replaces its recorded
# inheritance with a warning, printed after that line when piped and at the
# end of a batch run (hence dispatch.piped.out).
f <- function(x) UseMethod("f")
f.b <- function(x) list(class = .Class, generic = .Generic, nxt = NextMethod())
f.default <- function(x) .Class
f(structure(1, class = c("a", "b")))
f(structure(1, class = c("a", "b", "c")))
f.a <- function(x) c(.Class, "|", NextMethod()$class)
f(structure(1, class = c("a", "b", "c")))
f(2)
# Methods for subscripts and their replacements see the call's own
# arguments: nargs() and missing() tell x[j] from x[i, ] and x[, j], a
# left-out drop takes the method's default, and value is found by name.
"[.sub" <- function(x, i, j, drop = "method") paste(nargs(), missing(i), missing(j), drop)
s <- structure(1:4, class = "sub")
c(s[1], s[1, ], s[, 2], s[1, 2], s[], s[1, drop = F])
"[.dots" <- function(x, ..., drop = "method") c(nargs(), length(list(...)), drop)
t <- structure(1:4, class = "dots")
list(t[1], t[1, 2], t[1, 2, drop = "given"])
"[<-.sub" <- function(x, i, j, value) {
	cat("replace", nargs(), missing(i), missing(j), value, "\n")
	x
}
s[2] <- 10
s[1, 2] <- 20
s[, 3] <- 30
"$<-.sub" <- function(x, name, value) {
	cat("dollar", name, value, "\n")
	x
}
s$a <- 40
