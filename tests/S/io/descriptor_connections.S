# A connection on a descriptor the standard connections hold writes beside
# them: the standard output and messages go on working while it is open and
# after it is closed.
out <- fdConnection(1, "w")
out
cat("through the copy of 1\n", file = out)
invisible(flush(out))
cat("the standard output still\n")
isOpen(stdout())
close(out)
cat("and after the close\n")
err <- fdConnection(2, "w")
cat("through the copy of 2\n", file = err)
close(err)
cat("messages still\n", file = stderr())
# The standard output is open for writing only: a copy cannot read.
try(fdConnection(1, "r"))
# Each open takes a descriptor of its own and each close gives it back.
n <- 0
for(i in 1:1100) n <- n + close(fdConnection(1, "w"))
n
# A descriptor the session was given but did not open (here 5, opened by
# the shell of a session of its own) closes like any other, through the
# copy; the descriptor itself stays open, so a second connection on it
# writes after the first was closed.
script <- c('con <- fdConnection(5, "w")', 'writeLines("first", con)', 'close(con)',
	'con <- fdConnection(5, "w")', 'writeLines("second", con)', 'close(con)',
	'r <- try(fdConnection(77, "w"))')
cat(script, file = "fd5.S", sep = "\n")
invisible(system("S_SILENT_STARTUP=1 /proc/$PPID/exe <fd5.S 5>fd5.txt 2>&1; cat fd5.txt"))
