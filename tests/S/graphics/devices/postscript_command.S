# Output into a command: the plot reaches the command's input whole, and a
# command that stops reading costs one warning per page instead of the
# session (the second drawing on the same page is quiet; the eject begins
# a new page's allowance).  Last, as one block: the warnings come at its end.
f <- tempfile("pscmd")
postscript(command = paste("cat >", f))
.Lines(c(0.1, 0.9), c(0.1, 0.9))
dev.off()
x <- readLines(f)
c(x[1], x[length(x)])
length(grep(" L$", x))
{
	postscript(command = "head -c 10 > /dev/null")
	n <- 100000
	.Lines(seq(0, 1, length = n), seq(0, 1, length = n))
	.Lines(seq(0, 1, length = n), seq(1, 0, length = n))
	.Eject()
	dev.off()
	print(dev.cur())
}
