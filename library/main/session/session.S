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
	# The calls active at the error, kept for traceback() in the session
	# frame: the last one is this action's own.  They are kept whole:
	# options("object.depth") bounds copies of the user's objects, and the
	# record of an error must not fail on it.
	calls <- sys.calls()
	depth <- .set.options(list(object.depth = 0))
	on.exit(.set.options(depth))
	assign(".Traceback", .traceback.calls(calls[ - length(calls)]), frame = 0)
	.Call("s_get_last_message2", message, F, F)
	invisible()
}

# The calls as traceback() keeps them: an argument that is a vector of more
# than 100 values (a call made by do.call holds its data) stands as the
# name <n values>, so that keeping the calls copies no data.
.traceback.calls <- function(calls)
{
	for(k in seq(along = calls)) {
		call <- calls[[k]]
		if(!is.call(call)) next
		for(i in seq(along = call)) {
			a <- call[[i]]
			if(is.vector(a) && !is.call(a) && !is.name(a) && length(a) > 100)
				call[[i]] <- as.name(paste("<", length(a), " values>", sep = ""))
		}
		calls[[k]] <- call
	}
	calls
}

# The calls that were active when the last error happened, innermost first,
# numbered from the outermost; invisibly their deparsed text.
traceback <- function()
{
	calls <- if(exists(".Traceback", frame = 0)) get(".Traceback", frame = 0) else NULL
	text <- character()
	for(call in calls) {
		line <- paste(deparse(call), collapse = "\n   ")
		if(line != "") text <- c(text, line)
	}
	if(length(text) == 0) {
		cat("No traceback available\n")
		return(invisible(text))
	}
	text <- rev(text)
	cat(paste(rev(seq(along = text)), ": ", text, sep = ""), sep = "\n")
	invisible(text)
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
