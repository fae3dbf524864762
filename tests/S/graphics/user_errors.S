# What a user is told when a plot or a device cannot be made: the call they
# made, the argument and what is wrong with it; never a compiled routine's
# name, an internal helper or a file left unnamed.
# With no device open, the command names itself, not the device opener.
r <- try(barplot(1:3))
# Also where the function asks for a parameter before it draws.
r <- try(abline(h = 1))
r <- try(pie(1:3))
postscript("errors.ps")
cases <- list(
	plot.all.missing = quote(plot(c(NA, NA), c(NA, NA))),
	plot.x.missing = quote(plot(c(NA, NA))),
	plot.empty = quote(plot(numeric(0))),
	plot.formula = quote(plot(y ~ x, data = data.frame(x = 1:3, y = 3:1))),
	plot.huge = quote(plot(1e308, -1e308)),
	plot.ylim.huge = quote(plot(1:3, ylim = c(0, 1e308))),
	pairs.factor = quote(pairs(data.frame(x = 1:3, g = factor(c("a", "b", "a"))))),
	barplot.all.missing = quote(barplot(c(NA, NA))),
	persp.infinite = quote(persp(matrix(Inf, 3, 3))),
	persp.all.missing = quote(persp(matrix(NA, 3, 3))),
	contour.infinite = quote(contour(matrix(Inf, 3, 3))),
	contour.all.missing = quote(contour(matrix(NA, 3, 3))),
	image.infinite = quote(image(matrix(c(Inf, -Inf, NA, Inf), 2, 2))),
	pdf.width = quote(pdf.graph("p.pdf", width = Inf)),
	pdf.height = quote(pdf.graph("p.pdf", height = NA)),
	pdf.file = quote(pdf.graph("/nonexistent/x.pdf")),
	postscript.file = quote(postscript("/nonexistent/x.ps")),
	postscript.width = quote(postscript("x.ps", width = Inf)),
	postscript.height = quote(postscript("x.ps", height = -1)),
	postscript.paper = quote(postscript("x.ps", paper = "quarto")),
	postscript.pointsize = quote(postscript("x.ps", pointsize = 1e6)),
	hpgl.file = quote(hpgl("/nonexistent/x.hpgl")),
	hpgl.width = quote(hpgl("x.hpgl", width = NA)),
	pic.file = quote(pic("/nonexistent/x.pic")),
	printer.file = quote(printer(file = "/nonexistent/x.txt")))
for(k in names(cases)) {
	cat(k, ": ", sep = "")
	r <- try(eval(cases[[k]]))
	if(!inherits(r, "Error")) cat("(no error)\n")
}
# Data with some values present still plot.
plot(c(NA, 2, 3), c(1, NA, 3))
contour(matrix(c(1:8, NA), 3))
persp(matrix(c(1:8, NA), 3))
dev.list()
# The old-S commands run under hidden wrappers (.barplot.command and the
# like): their errors and warnings name the user's call of the plotting
# function, not the wrapper's call with the evaluated arguments.
commands <- list(
	barplot.empty = quote(barplot(numeric(0))),
	matplot.empty = quote(matplot(numeric(0))),
	contour.levels = quote(contour(matrix(1:4, 2), levels = numeric(0))),
	image.empty = quote(image(numeric(0), 1:2, matrix(1:4, 2))),
	pie.missing = quote(pie(c(1, NA))),
	lines.type = quote(lines(1:3, type = "z")),
	legend.lty = quote(legend(1, 1, "a", lty = NA)),
	text.col = quote(text(1, 1, "a", co = "red")),
	# a value of the wrong mode or a missing value, named as the argument
	plot.col.name = quote(plot(1:10, col = "red")),
	plot.lty.name = quote(plot(1:10, lty = "dashed")),
	plot.xlim.na = quote(plot(1:10, xlim = c(1, NA))),
	plot.main.number = quote(plot(1:10, main = 3)),
	points.col.name = quote(points(1:3, col = "blue")),
	abline.col.name = quote(abline(h = 2, col = "blue")),
	legend.pch.logical = quote(legend(1, 3, c("a", "b"), pch = c(T, F))),
	legend.numbers = quote(legend(1, 3, 1:2)),
	par.xaxs.number = quote(plot(1:3, xaxs = 1)),
	par.mfrow.na = quote(par(mfrow = c(2, NA))),
	par.mar.names = quote(par(mar = c("a", "b", "c", "d"))))
plot(1:3)
for(k in names(commands)) {
	cat(k, ": ", sep = "")
	r <- try(eval(commands[[k]]))
	if(!inherits(r, "Error")) cat("(no error)\n")
}
# Through a function of the user's own, and the wrapper called by name.
bars <- function(h) barplot(h)
try(bars(numeric(0)))
try(.barplot.command(numeric(0)))
# A command's warning, printed at once and queued (last: the queue is
# printed at the end of the task).
options(warn = 1)
text(1, 1, "a", cex = 1e7)
options(warn = 0)
text(1, 1, "a", cex = 1e6)
