# The subsetting of a list of index vectors takes an atomic vector as a
# list of its elements: the caller's vector (a variable, a list component)
# keeps its mode, its values and its count over repeated calls.
v <- c(1, 2, 3)
for (i in 1:5) r <- .Call("S_assign_sub", NULL, list(v, c(T, F, T)))
unlist(r)
storage.mode(v)
v
g <- list(a = c(3, 1))
r <- .Call("S_assign_sub", NULL, list(g$a, c(T, T, T)))
g
