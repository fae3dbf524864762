# brush, spin, rdpen, printgraph and the device modes on the recording
# device, which logs each request and answers read-pen and brush from a
# script of answers: columns scaled to [-1, 1] (a constant one to 0, all by
# the widest with equalscale), labels given or made, the character size
# labex while the device runs and the old one after, answers outside the
# vectors refused, the drawing of each rdpen type, the print-graph lines.
answers <- tempfile("answers")
cat("chosen 2 2 3", "chosen 0", "chosen 3 1 2", "chosen 1 7",
	"pen 3 0.5 0.5 1 1 1.5 0.5", "pen 1 1 1", "pen 1 2 1.5", "pen 1 3 1", "pen 1 1 1", "pen 1 2 2",
	"pen 1 0 0", "pen 1 1 0.5", "pen 1 1 1", "pen 0", "pen 1 2 2", "pen 4 1 1 2 2", "pen 1 2 1.5",
	sep = "\n",
	file = answers)
recorder(answers = answers)
par(cex = 1.5)
brush(cbind(1:3, c(5, 5, 5), c(-2, 0, 2)), labex = 1.2)
brush(cbind(1:3, c(5, 5, 5)), spin = F, collab = c("u", "v"), rowlab = c("p", "q", "r"))
r <- try(brush(cbind(1:2, 3:4), spin = F))
r <- try(brush(cbind(1:2, 3:4), spin = F))
par("cex")
spin(cbind(1:3, c(10, 20, 30), c(5, 5, 5)), equalscale = T, highlight = c(1, 0, 1), type = c("lines", "x"))
spin(cbind(1:3, c(10, 20, 30)), labex = 1.5)
par("cex")
# The type n read in one request; then point by point with the drawings of
# l (no line at the first point), o (line, then point) and b (broken line).
rdpen(3)
par(usr = c(0, 4, 0, 4), xpd = 0.7)
rdpen(3, type = "l")
par("xpd")
rdpen(2, type = "o")
par(xpd = 0)
rdpen(2, type = "b")
par("xpd")
# The device ending the input early: the points read so far.
rdpen(10, type = "p")
# n below 1 asks nothing; noclick asks once with a maximum of 0.
rdpen(0, type = "n")
rdpen(0, type = "l")
rdpen(noclick = T, type = "l")
r <- try(rdpen(3))
par(usr = c(0, 2, 0, 2), xaxt = "l")
rdpen(1)
# printgraph: the line of every setting, the print flag from the file names,
# sizes in thousandths, method cut to 31 characters.
printgraph()
printgraph(file = "a.ps")
printgraph(file = "a.ps", print = T)
printgraph(width = 7.5, height = 10)
printgraph(width = 0.0004, horizontal = F)
printgraph(horizontal = T, dpi = 300.7, paper = "letter", method = "laserjet", command = "lp -dnear",
	tempfile = "t.ps", maximize = F)
printgraph(method = paste(rep("m", 40), collapse = ""), paper = paste(rep("p", 40), collapse = ""))
printgraph(file = paste(rep("f", 127), collapse = ""))
# debug = T shows on standard error the line that is sent.
printgraph(debug = T, file = "a.ps", width = 7.5)
.S(printgraph(), "textmode")
textmode()
graphicsmode()
redraw()
.S(nomode(), "textmode")
dev.off()
# On PostScript, brush and spin pass their own checks and then find no
# interactive operation; the character size is unchanged.
postscript(tempfile("ps"))
plot(1:3)
par(cex = 1.3)
r <- try(brush(cbind(1:3, 4:6, 7:9)))
r <- try(spin(cbind(1:3, 4:6, 7:9)))
r <- try(brush(cbind(1:3, 4:6)))
par("cex")
r <- try(redraw())
dev.off()
