# printgraph on a file device: with a file the picture is copied into it
# as PostScript and the device stays current; without one (or asked to
# print) the command says the device cannot print.
postscript("shown.ps")
plot(1:3, main = "Tcopy")
r <- try(printgraph())
r <- try(printgraph(file = "copy.ps", print = T))
printgraph(file = "copy.ps", horizontal = F)
dev.cur()
copy <- readLines("copy.ps")
c(title = length(grep("Tcopy", copy)), portrait = length(grep("^%%Orientation: Portrait", copy)))
# With debug the line is shown before the device is asked: when it refuses,
# and when the picture is copied to the file named.  A quote in the file's
# name is refused, since the line has no escape.
r <- try(printgraph(debug = T))
printgraph(file = "debug.ps", debug = T, horizontal = T)
length(grep("Tcopy", readLines("debug.ps")))
r <- try(printgraph(file = "a\"b"))
file.exists("a\"b")
dev.off()
