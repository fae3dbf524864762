# .Call routines named in functions kept from one task to the next: each
# form finds its own routine on every call, a name no library has is
# refused with the same message each time, and a routine of a library is
# found again after the library was closed and opened between calls.
f <- function(x) .Call("s_list_lengths", x)
f(list(1:2, "a", 1))
f(list("a"))
none <- function() .Call("no_such_routine", 1)
r <- try(none())
r <- try(none())
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_calls.so", sep = "")
g <- function(x) .Call("ff_call_identity", x)
h <- function(n) { s <- 0; for (i in 1:n) s <- s + g(i); s }
r <- try(g(1))
dyn.load(lib)
g(2)
h(10)
dyn.unload(lib)
r <- try(g(3))
r <- try(h(1))
dyn.load(lib)
g("a")
dyn.unload(lib)
