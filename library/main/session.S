# The session: ending it, the error action and the hooks the engine calls.

q <- function(n = 0)
.Internal(quit(n), "S_dummy", T, 33)

quit <- function(n = 0)
.Internal(quit(n), "S_dummy", T, 33)

# Called by the engine with the report of every error: hands the report
# back as the message still to be printed.
doErrorAction <- function(message, action)
{
	.Call("s_get_last_message2", message, F, F)
	invisible()
}

# Turns off the printing of the value of the top-level expression.
invisible <- function(x = NULL)
{
	.Internal(assign(".Auto.print", F, 1), "S_assign", T, 0)
	x
}

# Rebuilds the group-generic list; nothing to rebuild without classes.
setGroupsList <- function()
invisible()

.Last.Sys <- function()
invisible()
