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
