# What a user is told when a plot or a device cannot be made: the call they
# made, the argument and what is wrong with it; never a compiled routine's
# name, an internal helper or a file left unnamed.
postscript("errors.ps")
cases <- list(
	plot.all.missing = quote(plot(c(NA, NA), c(NA, NA))),
	plot.x.missing = quote(plot(c(NA, NA))),
	plot.empty = quote(plot(numeric(0))),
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
