# Compiled code calling S functions with call_S: a vector doubled through an
# S function, named and unnamed arguments, and the refusal of an object that
# is not a function.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_calls.so", sep = "")
dyn.load(lib)
twice <- function(x) 2 * x
x <- c(1.5, 2, -3)
.C("ff_through_S", list(twice), x, length(x))[[2]]
x
.C("ff_through_S", list(function(v) v + 10), as.double(1:4), as.integer(4))[[2]]
# The named argument matches b, the unnamed one fills a; the string comes
# back as the caller's own.
.C("ff_named_through_S", list(function(a, b) a), "text", integer(1))[[3]]
problem <- function(text)
	invisible(system(paste("echo 'dyn.load(\"", lib, "\"); ", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem('.C("ff_call_any", list(1))')
