# Values nested far deeper than the native stack could follow with one
# call per level: returned from calls, passed on through frames, copied
# before a change, handed to .C, and refused with a clean report where a
# walk has a depth limit (deparse, printing, storing in the database).
deep <- function(n) { x <- NULL; for (i in 1:n) x <- list(x); x }
depth <- function(x) { d <- 0; while (is.list(x)) { x <- x[[1]]; d <- d + 1 }; d }
depth(deep(50000))
changed <- function(x) { y <- x; y[[1]][[1]] <- 1; c(depth(x), depth(y)) }
changed(deep(50000))
through <- function() { y <- deep(60000); pass <- function(a) list(a); depth(pass(y)[[1]]) }
through()
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
dyn.load(lib)
shared <- function() { y <- deep(50000); z <- y; depth(.C("ff_name_all", y, 0:0)[[1]]) }
shared()
try(deparse(deep(50000)), silent = T)$message
# A depth limit above what the native stack holds still ends cleanly.
options(object.depth = 1000000)
substring(try(deparse(deep(300000)), silent = T)$message, 1, 40)
options(object.depth = 0)
# A top-level assignment is refused at the commit and the session goes on,
# typed or in a batch file (in a session of its own, whose batch report
# names its file).
invisible(system(paste("echo 'deep <- function(n) { x <- NULL; for (i in 1:n) x <- list(x); x }",
	"y <- deep(50000)", "exists(\"y\")' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe <case.S 2>&1;",
	"S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v \"^Task of batch file\"; echo done", sep = "\n")))
