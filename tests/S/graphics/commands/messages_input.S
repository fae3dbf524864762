# Every message of graphics input, brush, spin, printgraph and the device
# modes, one case a line: the commands' own reports, the coercion and
# range errors of their arguments, the device's refusals, answers of the
# device outside the vectors, and the printgraph fields that would misread.
answers <- tempfile("answers")
cat("chosen 4 1 2 3 1", "chosen 1 0", "pen 2 1 1 2 2", "pen 2 1 1 2 2", sep = "\n", file = answers)
recorder(echo = F, answers = answers)
plot(1:3)
par(cex = 1.25)
m3 <- cbind(1:3, 4:6, 7:9)
long <- paste(rep("f", 128), collapse = "")
cases <- list(
	quote(.brush.command()),
	quote(.brush.command(m3, colour = 2)),
	quote(.brush.command(m3, m3)),
	quote(brush(1:3)),
	quote(brush(cbind(1:3, 4:6))),
	quote(brush(m3, collab = c("a", "b"))),
	quote(brush(m3, rowlab = c("a", "b"))),
	quote(brush(cbind(1:3, c(4, NA, 6), 7:9))),
	quote(brush(cbind(1:3, c(Inf, Inf, Inf), 7:9))),
	quote(brush(m3, highlight = 1)),
	quote(brush(m3)),
	quote(brush(m3)),
	quote(.spin.command()),
	quote(.spin.command(m3, col = 2)),
	quote(spin(m3, highlight = 1:4)),
	quote(spin(m3, collab = "a")),
	quote(spin(m3, highlight = c(1, NA, 1))),
	quote(.rdpen.command(n = NA)),
	quote(.rdpen.command(type = "p", z = 1)),
	quote(.rdpen.command(2, "n", F, 4)),
	quote(rdpen(1)),
	quote(rdpen(1, type = "p")),
	quote(.printgraph.command(colour = 2)),
	quote(.printgraph.command(T, T, 1, "a", "b", "c", "d", "e", T, 1, 1, T, 13)),
	quote(.printgraph.command(dpi = NA)),
	quote(printgraph(file = "a\"b.ps")),
	quote(printgraph(command = "lpr\\n")),
	quote(printgraph(paper = "a\nb")),
	quote(printgraph(file = long)),
	quote(printgraph(tempfile = long)),
	quote(printgraph(command = long)),
	quote(printgraph(width = "wide")),
	quote(redraw(1)),
	quote(textmode(x = 1)),
	quote(graphicsmode(2, 3)))
done <- 0
for(e in cases) {
	r <- try(eval(e))
	done <- done + 1
}
done == length(cases)
par("cex")
dev.off()
# No device with the operation: the device layer's refusal, after the
# commands' own checks, the character size left as it was.
postscript(tempfile("ps"))
plot(1:3)
par(cex = 1.25)
cases <- list(quote(brush(m3)), quote(spin(m3)), quote(redraw()),
	quote(textmode()), quote(graphicsmode()))
for(e in cases) r <- try(eval(e))
par("cex")
rdpen(0)
dev.off()
# Collected into a picture, brush and spin cannot be kept; the other
# device requests are dropped.
recorder()
options(show = F)
.Begin.pic()
brush(m3)
spin(m3)
redraw()
printgraph()
p <- .End.pic()
options(show = T)
dev.off()
