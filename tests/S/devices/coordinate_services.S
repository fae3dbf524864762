# Coordinate services: the image colour range starts at -168 and -145 (the
# stored colours less their offset) and reads back as set; converting user
# coordinates to device units and back gives the values again (the shorter
# array converted once, not again for each pass of the longer); a mapping
# that cannot be inverted is an error; polygon.matrix fills two cells left
# to right in the first two colours and gives the colour back.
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
old <- .Set.pic(transformation = c(0, 0, 0, 0, 0, 0))
r <- try(.gr.transform(1, 1, F))
dev.off()
