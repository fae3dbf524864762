# An error of a .Call form names the call that made it: the .Call(...)
# itself when it is typed (alone or inside a built-in's arguments), the
# function's call when a function's body holds it.
r <- try(.Call("no_such_routine", 1))
r <- try(.Call("time_range", 1, 2))
r <- try(list(.Call("s_dqrls", 1)))
range.of <- function(x) .Call("time_range", x, 2)
r <- try(range.of(1))
"the session goes on"
