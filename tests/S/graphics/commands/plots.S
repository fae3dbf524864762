# Matrix and time-series plots, symbols, stars, images and contours as
# users call them: every refusal of the commands in turn, each followed by
# a plot that works, and the parameters a call changes back afterwards.
postscript(tempfile(), horizontal = F)
m <- matrix(c(1:10, (1:10)^1.5, sqrt(1:10)), 10, 3)
z <- outer(1:6, 1:5, function(i, j) i + j)
bad <- list(
	quote(matplot(1:3, m)),
	quote(matplot(c(NA, NA), c(NA, NA))),
	quote(matplot(1:10, m, type = "z")),
	quote(matplot(1:10, m, xlim = 1)),
	quote(tsplot(main = "none")),
	quote(tsplot(c(NA, NA))),
	quote(tsplot(1:5, log = "y", ylim = c(-1, 2))),
	quote(symbols(1:3, 1:3, s = 1:3)),
	quote(symbols(1:3, 1:4, circles = 1:3)),
	quote(symbols(1:3, 1:3, circles = 1:2)),
	quote(symbols(1:3, 1:3, circles = c(1, -1, 2))),
	quote(symbols(1:3, 1:3, circles = c(0, 0, 0))),
	quote(symbols(1:3, 1:3, circles = c(NA, NA, NA))),
	quote(symbols(1:3, 1:3, thermometers = cbind(1:3, 1:3))),
	quote(symbols(1:3, 1:3, boxplots = cbind(1:3, 1:3, 1, 1))),
	quote(symbols(1:3, 1:3, stars = matrix(1:6, 3))),
	quote(symbols(1:3, 1:3, stars = matrix(0.5, 3, 3), inches = 4)),
	quote(symbols(1:3, 1:3, circles = 1:3, ylim = 2)),
	quote(stars(m, max = 0)),
	quote(stars(m, colour = 2)),
	quote(stars(m, type = "z")),
	quote(xstars(m, sample = 11)),
	quote(xstars(m, sample = 0)),
	quote(xstars(m, collab = c("a", "b"))),
	quote(faces(matrix(1, 2, 16))),
	quote(faces(m, labels = "a")),
	quote(faces(m, which = 4)),
	quote(faces(m, max = 0)),
	quote(faces(m, col = 2)),
	quote(faces(cbind(1:3, NA))),
	quote(image(z, zlim = c(1, 2, 3))),
	quote(image(z, zlim = c(5, 1))),
	quote(image(numeric(0), 1:5, z[0, ])),
	quote(image(1:8, 1:5, z)),
	quote(image(1:6, 1:7, z)),
	quote(image(c(1, 3, 2, 4, 5, 6), 1:5, z)),
	quote(image(z, xlim = 1)),
	quote(image(c(NA, NA, NA), 1:2, matrix(1:2, 2), add = T)),
	quote(image(list(x = 1:6, y = 1:5))),
	quote(image(list(y = 1:5, z = z))),
	quote(contour(1:5, 1:5, z)),
	quote(contour(list(x = 1:6, y = 1:5))),
	quote(contour(1:6, c(1, NA, 3, 4, 5), z)),
	quote(contour(1:6, 1:5, matrix(NA, 6, 5))),
	quote(contour(1:6, 1:5, z, ylim = 3)))
par(col = 1, pch = 1, lty = 1)
for(e in bad) {
	r <- try(eval(e))
	plot(1:3)
}
par(c("col", "pch", "lty"))
# The parameters a call changes for a moment are back however it ends.
matplot(1:10, m, col = 2:3, pch = "xy", lty = 4)
matlines(1:10, cbind(c(1:4, NA, 6:10)), type = "b")
faces(cbind(1:3, 5))
r <- try(matplot(1:10, m, type = "pz"))
stars(m, nrow = 2, ncol = 2)
r <- try(stars(m, type = "q"))
faces(m, nrow = 2, ncol = 2)
faces(cbind(m, NA), scale = F)
par(c("col", "pch", "lty", "mfrow"))
# symbols puts usr back: later points land in data coordinates.
symbols(c(1, 5), c(2, 8), circles = c(1, 2))
u <- par("usr")
symbols(c(1, 5), c(2, 8), squares = c(1, 2), add = T)
all(par("usr") == u)
symbols(c(1, 5), c(2, 8), circles = c(1, 2), inches = F)
par("usr")
# the plot region of an image covers the cell boundaries
par(xaxs = "i", yaxs = "i")
image(1:3, c(10, 20), matrix(1:6, 3))
par("usr")
image(c(0, 1, 3), 1:2, matrix(1:6, 3))
par("usr")
image(0, 1:2, matrix(1:2, 1))
par("usr")
image(4, 1:2, matrix(1:2, 1))
par("usr")
image(c(3, 2, 1), 1:2, matrix(1:6, 3))
par("usr")
contour(1:6, 1:5, z, xlim = c(0, 10))
par("usr")
tsplot(rts(1:6, start = 1990), rts(1:32, start = 1992, frequency = 4), xlim = c(1985, 2005))
par("usr")
{
	matplot(c(1, 2, 3), cbind(c(-1, 1, 10), c(2, 3, 4)), log = "y")
	matlines(c(1, 2, 3), cbind(c(1, 0, 10), c(2, 3, 4)))
}
dev.off()
