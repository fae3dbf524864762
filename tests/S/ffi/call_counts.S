# A .Call of one of the engine's routines with fewer arguments than the
# routine takes is refused before the routine runs (it would read words
# never passed); the right count still calls it.
r <- try(.Call("s_next_prime"))
primes <- function(v) .Call("s_next_prime")
r <- try(primes(10))
cat(r, "\n")
r <- try(.Call("smathtext", 1, 2))
.Call("s_next_prime", c(10, 14))
# A .C call refused before its routine runs fixes no argument count: the
# first call that reaches the routine does.
dyn.load(paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = ""))
r <- try(.C("ff_scale", 1, 2, 3, 4, CLASSES = c("numeric", "integer", "numeric")))
.C("ff_scale", 1.5, as.integer(1), as.double(2), CLASSES = c("numeric", "integer", "numeric"))[[1]]
r <- try(.C("ff_scale", 1, 2))
