# The chart functions as users call them: the layouts they return (bar
# centres, box centres, limits), the parameters put back however a call
# ends, and every error of the chart commands, each followed by a plot
# that works.
postscript("charts.ps")
# bar centres: plain, stacked with mixed signs, beside with two spaces,
# histogram breaks, horizontal
print(barplot(c(1, 2, 3)))
par("usr")
m <- matrix(c(1, 2, -1, 3), 2)
print(barplot(m, col = c(2, 3), legend = c("lo", "hi"), names = c("A", "B")))
par("usr")
print(barplot(matrix(1:4, 2), beside = T, space = c(0, 1)))
par("usr")
print(barplot(c(2, 1), width = c(0, 1, 3), histo = T, space = 0))
print(barplot(c(2, 1), width = 2, histo = T, space = 0))
print(barplot(c(1, 2, 3), horiz = T))
par("usr")
print(barplot(c(NA, 2, 3)))
par("usr")
print(barplot(c(-1, -2), xlim = c(0, 10)))
par("usr")
# box centres: one box, two boxes, widths, varwidth, boxwex, outliers
# drawn as characters or lines, no axes
print(bxp(list(stats = c(5, 4, 3, 2, 1))))
print(bxp(list(stats = matrix(c(5:1, 6:2), 5))))
print(bxp(list(stats = matrix(c(5:1, 6:2), 5)), width = c(1, 3)))
print(bxp(list(stats = matrix(c(5:1, 6:2), 5), n = c(4, 16)), varwidth = T))
print(bxp(list(stats = matrix(c(5:1, 6:2), 5), out = c(9, 0), group = c(1, 2)), boxwex = 0.5,
	outchar = T, outline = F, axes = F))
print(bxp(list(stats = 5:1, conf = c(3.5, 2.5)), notch = T, col = c(2, 3)))
print(boxplot(c(1, 2, 3, 4, 100), list(a = 1:10, b = NULL), main = "boxes", names = c("x", "y", "z")))
par("usr")
# a group with no values, as split gives it for an unused level, is an
# empty box like NULL: in a list, and as a further argument
g <- factor(c("a", "a", "b", "b"), levels = c("a", "b", "c"))
b <- boxplot(split(c(1, 2, 3, 4), g), plot = F)
b$stats
b$n
print(boxplot(split(c(1, 2, 3, 4), g)))
print(boxplot(1:5, numeric(0)))
# graphical parameters given to a chart are put back
par(col = 1, lty = 1)
print(barplot(1:3, col = 2, lty = 2))
pie(1:3, lty = 3, col = 2:4)
print(boxplot(1:9, lty = 2))
mulbar(matrix(1:4, 2), matrix(1:4, 2), lty = 4)
plot(1:3)
legend(1, 3, c("a", "b", "c"), lty = c(1, 2), col = 3, marks = 1, pch = "ab")
par(c("col", "lty"))
# mulbar's frame
mulbar(matrix(c(1, 2), 1), matrix(c(3, 4), 1), rowlab = "R", collab = c("C1", "C2"))
par("usr")
mulbar(matrix(1, 2, 2), matrix(c(2, 1, -1, 1), 2), gap = 0)
par("usr")
# pie's inch frame is centred
pie(c(-1, 1), names = c("p", "q"), explode = 1)
u <- par("usr")
c(u[1] + u[2], u[3] + u[4])
