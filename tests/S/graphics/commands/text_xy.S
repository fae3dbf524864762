# text() with a structure holding x and y: the second argument is the labels.
postscript(file = tempfile("text"))
plot(1:3, 1:3)
xy <- list(x = 1:3, y = c(1, 2, 3))
text(xy, "a")
text(xy, c("p", "q", "r"), col = 2)
text(xy, y = 1:3)
dev.off()
