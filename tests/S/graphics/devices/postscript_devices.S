# The PostScript device among the others, as users open and close it:
# three files open give devices 2, 3 and 4; after dev.off(3) the next open
# takes 3; closing a device twice only warns that it is gone; a file that
# cannot be opened is an error that leaves the current device as it was;
# ps.raw refuses a device that is not PostScript; options(device =
# "postscript") serves dev.start() without a warning of its own (last: the
# warning of the second close, naming dev.off, comes at its end).  The files are read back for their
# page comments once their devices are closed (a file takes its name when
# it is whole).
f <- tempfile("ps")
pages <- function(file) grep("^%%Page: ", readLines(file))
postscript(paste(f, 2, sep = "."))
postscript(paste(f, 3, sep = "."))
postscript(paste(f, 4, sep = "."))
dev.list()
dev.cur()
dev.off(3)
dev.list()
postscript(paste(f, 5, sep = "."))
dev.cur()
r <- try(postscript("/no/such/directory/plot.ps"))
dev.cur()
dev.list()
.Lines(c(0.1, 0.9), c(0.1, 0.9))
ps.raw(c("% raw line one", "% raw line two"))
.Eject()
.Text(0.5, 0.5, "second page", 0.5)
dev.off()
x <- readLines(paste(f, 5, sep = "."))
x[1]
grep("^%%Page", x, value = T)
x[grep("^% raw", x)]
x[length(x)]
graphics.off()
length(pages(paste(f, 2, sep = ".")))
x <- readLines(paste(f, 2, sep = "."))
x[(length(x) - 2):length(x)]
recorder(echo = F)
r <- try(ps.raw("0 0 moveto"))
dev.off()
{
	options(device = "postscript")
	dev.start()
	print(dev.cur())
	dev.off(2)
	dev.off(2)
	print(dev.list())
}
