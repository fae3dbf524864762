# Coordinate services: the image colour range starts at -168 and -145 (the
# stored colours less their offset) and reads back as set; converting user
# coordinates to device units and back gives the values again (the shorter
# array converted once, not again for each pass of the longer); a mapping
# that cannot be inverted is an error; polygon.matrix fills two cells left
# to right in the first two colours and gives the colour back.
# gr.distance finds the picture's mark nearest to a position: its device
# position, the squared device distance and its index; a second set of
# marks adds three more elements and a warning (last, in the final block);
# lines cannot be searched yet; only pictures are taken.
image.scale()
image.scale(c(1, 16))
image.scale()
r <- try(image.scale("a"))
r <- try(image.scale(1))
recorder()
p <- .gr.transform(c(0, 0.5, 1), c(0, 1))
p
q <- .gr.transform(p$x, p$y, F)
round(q$x, 5)
round(q$y, 5)
polygon.matrix(c(0, 0.5, 1), c(0, 1), c(2, 3))
.Get.pic("color")
r <- try(polygon.matrix(c(0, 1), c(0, 1), c(2, 3)))
options(show = F)
.Begin.pic()
invisible(.Fortran("zpntsz", as.single(c(0, 0.1, 0.2)), as.single(c(0, 0.1, 0.2)), 3))
marks <- .End.pic()
.Begin.pic()
invisible(.Fortran("zlinsz", as.single(c(0, 1)), as.single(c(0, 1)), 2))
lines <- .End.pic()
options(show = T)
d <- gr.distance(marks, c(0.11, 0.11))
names(d)
d$which
all.equal(as.vector(d$xy), as.vector(unlist(.gr.transform(0.1, 0.1))), tolerance = 1e-6)
all.equal(d$distance, sum((unlist(.gr.transform(0.11, 0.11)) - d$xy)^2), tolerance = 1e-4)
r <- try(gr.distance(lines, c(0, 0)))
r <- try(gr.distance(1:3, c(0, 0)))
{
	twice <- gr.distance(c(marks, marks), c(0.11, 0.11))
	print(names(twice))
	old <- .Set.pic(transformation = c(0, 0, 0, 0, 0, 0))
	r <- try(.gr.transform(1, 1, F))
	dev.off()
}
