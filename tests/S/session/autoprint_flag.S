# The flag that turns off showing the value of a top-level expression,
# set by a function, by a bare return(), or at the top level itself; every
# expression starts with it on again.
quiet <- function(v) { assign(".Auto.print", F, frame = 1); v }
loud <- function(v) { assign(".Auto.print", T, frame = 1); invisible(v) }
early <- function() return()
quiet(1)
2
loud(3)
early()
4
.Auto.print <- F
5
g <- function(x) if(x) invisible(x) else x
g(T)
g(F)
c(6, 7)[2]
