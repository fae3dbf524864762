# A .Call of one of the engine's routines with fewer arguments than the
# routine takes is refused before the routine runs (it would read words
# never passed); the right count still calls it.
r <- try(.Call("s_next_prime"))
primes <- function(v) .Call("s_next_prime")
r <- try(primes(10))
cat(r, "\n")
r <- try(.Call("smathtext", 1, 2))
.Call("s_next_prime", c(10, 14))
