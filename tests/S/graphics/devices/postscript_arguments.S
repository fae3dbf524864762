# postscript() checks its arguments before it opens anything, each error
# naming the argument: an unknown argument, a wrong type, a negative size,
# a pointsize whose lines leave no room for a plot inside the margins, a
# colour level outside 0 to 1 (named by its entry), a font name that
# would not be a PostScript name, an unknown paper.  A grey vector and a
# matrix of red, green and blue columns reach the prolog's Colors; the
# region follows the paper; the device starts out in the font asked for.
f <- tempfile("psarg")
r <- try(postscript(f, colour = 2))
r <- try(postscript(f, width = "wide"))
r <- try(postscript(f, height = -2))
r <- try(postscript(f, pointsize = c(10, 12)))
r <- try(postscript(f, pointsize = 60))
r <- try(postscript(f, horizontal = NA))
r <- try(postscript(f, colors = c(0, 0.5, 1.5)))
r <- try(postscript(f, colors = c(0, NA)))
r <- try(postscript(f, colors = matrix(c(0, 1, 0, 1), 2, 2)))
r <- try(postscript(f, fonts = c("Helvetica", "Times Roman")))
r <- try(postscript(f, font = 3, fonts = c("Helvetica", "Courier")))
r <- try(postscript(f, paper = "A3"))
r <- try(postscript(f, region = c(0, 0, 100)))
r <- try(postscript(f, onefile = F, print.it = T))
r <- try(postscript("p%d%d.ps", onefile = F))
r <- try(postscript(f, resolution = 0.5))
# Page files in a folder that does not exist are refused when the device is made.
r <- try(postscript("/no/such/directory/p%d.ps", onefile = F))
r <- try(postscript(123))
dev.cur()
postscript(f, colors = matrix(c(0, 1, 0.5, 0, 0, 0.5, 0, 0, 0.5), 3, 3), paper = "a4", font = 2,
	horizontal = F)
.Lines(c(0, 1), c(0, 1))
dev.off()
x <- readLines(f)
x[grep("BoundingBox|^/Landscape|^/Region", x, extended = T)]
x[seq(grep("^/Colors", x), length = 5)]
x[grep(" Sf$", x)]
postscript(f, colors = c(0, 0.25), width = 4, height = 3, pointsize = 10)
.Lines(c(0, 1), c(0, 1))
dev.off()
x <- readLines(f)
x[grep("BoundingBox|^/Landscape|^/Region|^/PointSize", x, extended = T)]
x[seq(grep("^/Colors", x), length = 4)]
x[grep(" Sf$", x)]
