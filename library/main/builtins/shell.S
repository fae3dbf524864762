# Shell commands, run through /bin/sh.  With the output captured they give
# its lines, else the exit status; an error exit raises an error when asked.

# A shell-escape line, !command, is the call .System("command"): the
# command runs with its output on the session's own output, and its exit
# status is the invisible value.
.System <- function(command)
invisible(.Internal(.System(command, F), "S_system", T, 0))

system <- function(command, intern = F, error = F)
.Internal(system(command, intern, error), "S_system", T, 0)

unix <- function(command, output.to.S = T)
.Internal(unix(command, output.to.S), "S_system", T, 0)

# The output is collected in a temporary file before it is read.
dos <- function(command, output.to.S = T)
.Internal(dos(command, output.to.S), "S_system", T, 1)

# A program run as it is (its words split, no shell); its exit status, or
# with wait = F none.  A program that cannot be started is an error naming
# the system's reason.
win3 <- function(command, wait = T, minimized = F)
{
	r <- .C("win_system", as.character(command), as.integer(0), as.integer(!wait),
		as.integer(minimized), integer(1), "", integer(1))
	if(r[[5]] != 0)
		stop(paste("Cannot run \"", command, "\": ", r[[6]], sep = ""))
	r[[7]]
}
