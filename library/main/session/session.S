# The session: ending it, the error action and the hooks the engine calls.

q <- function(n = 0)
.Internal(quit(n), "S_dummy", T, 33)

quit <- function(n = 0)
.Internal(quit(n), "S_dummy", T, 33)

# Called by the engine with the report of every error: hands the report
# back as the message still to be printed.
doErrorAction <- function(message, action)
{
	# While inspect runs, an error halts in the debugger first; its quit
	# ends the inspection without a report.
	if(exists(".Dbg.active", frame = 1)) {
		if(exists(".Dbg.quitting", frame = 1)) return(invisible())
		if(!exists(".Dbg.halted", frame = 1)) .dbg.at.error(message, sys.parent())
	}
	.Call("s_get_last_message2", message, F, F)
	invisible()
}

# x, not printed when it becomes the value of the top-level expression (a
# function whose value it is hands that on; any other use of it shows).
invisible <- function(x = NULL)
.Internal(invisible(x), "S_dummy", T, 39)

# Rebuilds the group-generic list; nothing to rebuild without classes.
setGroupsList <- function()
invisible()

.Last.Sys <- function()
invisible()
