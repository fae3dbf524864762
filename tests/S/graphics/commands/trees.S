# Cluster trees, the plot of a fit, path order and slides as users call
# them: the layouts plclust returns, clorder's reordering, xysort's path,
# the turned square of a fit and the lines of a slide on the recording
# device.
postscript("trees.ps")
tr <- list(merge = matrix(c(-1, -3, 1, -2, -4, 2), 3), height = c(1, 2, 3), order = c(1, 2, 3, 4))
plclust(tr, plot = F)
plclust(tr, plot = F, level = T)$yn
plclust(tr, plot = F, unit = T)$yn
plclust(list(merge = tr$merge, height = c(1, 1, 3), order = tr$order), plot = F, unit = T)$yn
plclust(tr, plot = F, hang = 0)$y
plclust(tr, plot = F, hmin = 1.5)$yn
# a leaf number above N: leaves 5 and 6 are unplaced
plclust(list(merge = tr$merge, height = tr$height, order = c(2, 1, 4, 6, 3)), plot = F)[c("x", "y")]
# other arguments are ignored without plot and reach title with it
names(plclust(tr, plot = F, foo = 1))
v <- plclust(tr, main = "A tree", square = F, labels = c("a", "b", "c", "d"), extra = 9)
names(v)
v$extra
clorder(tr, c(4, 3, 2, 1))
clorder(tr, c(1.5, 2.5, 3.5, 4.5))$order
labclust(1:3, c(1, 2, 3), labels = c("a", "b", "c"))$X
par(c("srt", "crt", "adj", "xpd"))
# path order: nearest next point; missing points dropped
xysort(c(0, 3, 1, 2), c(0, 0, 0, 0), order = T)$order
xysort(list(x = c(0, NA, 3, 1, 2), y = c(0, 0, 0, NA, 0)), order = T)
xysort(c(5, 1, 4))
xysort(c(1, 2), c(3, 4))
dev.off()
recorder()
# the turned square: corners at the fitted values 7, 11, 9, 13
plotfit(list(row = c(-1, 1), col = c(-2, 2), grand = 10, resid = matrix(c(0, 0, 0, 0), 2)))
# residual strokes beyond c, the grid dashed; three rows, two labels
plotfit(list(row = c(-1, 0, 1), col = c(-2, 2), grand = 10, resid = matrix(c(0.5, 0, -2, 1, 0, 0), 3)),
	c = 0.5, rowlab = c("P", "Q"), grid = F)
par(c("lty", "col", "xpd"))
# a slide: T = 3 lines, centring, a bullet and numbered items, bold copies
vu(c("First", ".SP", "Second"))
vu(c(".CE 2", "Centred", ".SP", "also", "left"))
vu(c(".NL", ".LI", "one", ".LI", "two", ".LE", ".B 2", "bold", ".R", ".H 3", "shadow"))
# a bullet: circles from 0.4 of a character width, shrinking by the line offset
vu(c(".BL", ".LI", "item", ".LE"), line = 0.1)
vu(c(".DL", ".LI", "item", ".LE", ".LE", ".LE", ".GL 123456789012345678901234", ".LI", "marked"))
# stroked text: 25 fonts in one call, the last read without the cache
for(i in 1:25) assign(paste("font.f", i, sep = ""), font.roman, where = 1)
vu(c(paste(".F f", 1:25, sep = ""), "x", ".F f25", "x"))
dev.off()
