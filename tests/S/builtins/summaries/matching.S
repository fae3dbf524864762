# Matching of names as an S user sees it: exact and partial matching of
# strings against a table, an argument against its choices, a call's
# arguments against a function's formals, and masked names.  Problems end a
# batch file, so each runs in a session of its own.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))

# pmatch: exact matches first, then unique beginnings; an ambiguous or
# unknown string gives nomatch, and so does the empty string.
stats <- c("mean", "median", "mode", "max", "")
pmatch(c("mean", "med", "mo", "m", "max", "z", ""), stats)
pmatch(c("mean", "med", "m"), stats, nomatch = 0)
# The exact match of "a" is taken first, leaving "abc" to "ab".
pmatch(c("ab", "a"), c("abc", "a"))
# Each table entry is used once unless duplicates.ok.
pmatch(c("x", "x", "x"), c("x", "xy"))
pmatch(c("x", "x", "x"), c("x", "xy"), duplicates.ok = T)
pmatch(c("me", "me"), c("mean", "mex"), duplicates.ok = T)
pmatch(character(0), stats)
charmatch(character(0), stats)
pmatch("a", character(0))
# Non-character data is matched as its text.
pmatch(c(1, 12), c("12", "123", "1"))

# charmatch: each string on its own; several exact or several partial
# matches give 0, and the empty string begins every entry.
charmatch(c("mean", "med", "m", "max", "z", ""), c("mean", "median", "max"))
charmatch(c("a", "b", "c"), c("a", "a", "bc"), nomatch = -1)
charmatch("", "only")

# match.arg: the choices are the default of the caller's argument, and the
# default left alone gives the first of them.
fit <- function(degree = c("linear", "quadratic", "cubic")) {
	degree <- match.arg(degree)
	degree
}
c(fit(), fit("quad"), fit("c"), fit("linear"))
match.arg("median", c("mean", "median", "median.low"))
match.arg("med", c("mean", "median"))

# match.call: the arguments named by the formals they match, in the order
# of the formals; the arguments of ... follow with their own names, or are
# gathered into a list with expand.dots false.
g <- function(x, y = 2, ...) match.call()
g(1, 2, z = 3)
g(y = 1, 2, 3)
g(yy = 1, 2)
g()
h <- function(data, ...) match.call(expand.dots = F)
h(w = 1, 2, d = 3)
match.call(g, Quote(g(3, x = 4, 5)))
match.call(function(alpha, beta) NULL, Quote(f(b = 1, al = 2)))

# masked: a rev assigned in the working database masks the library's rev;
# seen from the library, above, the working database holds it too.  The
# last database on the search list masks nothing.
masked()
assign("rev", function(x) "mine", where = 1, immediate = T)
assign("pi2", 6.28, where = 1, immediate = T)
masked()
masked("main", above = T)
masked(length(search()))
remove(c("rev", "pi2"), where = 1)
masked()

problem('f <- function(type = c("one", "two")) match.arg(type); f("three")')
problem('match.arg("m", c("mean", "median"))')
problem('match.arg(c("a", "b"), c("a", "b", "c"))')
problem('match.call(1, Quote(f(1)))')
problem('match.call(function(x) x, 1)')
problem('masked(99)')
problem('masked("nosuch")')
problem('masked(list())')
