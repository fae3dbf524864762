# A line beginning with "!" runs the rest of the line as a shell command,
# its output on the session's own; the session goes on after it.
x <- "before"
!echo hi from the shell
!exit 3
x
