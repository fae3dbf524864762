# Every message of the tree, fit, map, path-order, slide and font commands,
# one case a line: the message, then a plot that works right after it; the
# parameters given to a failing call are back afterwards.
postscript("messages.ps")
par(lty = 1, col = 1)
tr <- list(merge = matrix(c(-1, -3, 1, -2, -4, 2), 3), height = c(1, 2, 3), order = c(1, 2, 3, 4))
fit <- list(row = c(-1, 1), col = c(-2, 2), grand = 10, resid = matrix(c(0, 0, 0, 0), 2))
font.short <- list(left = "HH", right = "RR", Data = rep("", 95))
font.parts <- list(left = "HH", Data = rep("", 95))
cases <- list(
	quote(.plclust.command(hang = 1)),
	quote(.plclust.command(list(height = 1, order = 1:2))),
	quote(.plclust.command(list(merge = matrix(c(-1, -2), 1), order = 1:2))),
	quote(.plclust.command(list(merge = matrix(c(-1, -2), 1), height = 1))),
	quote(plclust(tr, hang = NA)),
	quote(plclust(list(merge = matrix(0, 0, 2), height = numeric(0), order = 1))),
	quote(plclust(list(merge = matrix(c(-1, -2), 1), height = c(1, 2), order = 1:2))),
	quote(plclust(list(merge = matrix(c(-1, -3), 1), height = 1, order = 1:2))),
	quote(plclust(list(merge = matrix(c(-1, 1), 1), height = 1, order = 1:2))),
	quote(plclust(list(merge = tr$merge, height = tr$height, order = 1:3))),
	quote(plclust(list(merge = tr$merge, height = tr$height, order = c(1, 0, 2, 3)))),
	quote(plclust(tr, ylim = 1, lty = 3)),
	quote(.labclust.command(labels = "a")),
	quote(labclust(list(x = 1:3, z = 1:3), labels = T)),
	quote(labclust(1:3, 1:3, labels = c("a", "b"), lty = 3)),
	quote(labclust(1:3, 1:3, labels = NA)),
	quote(.clorder.command(x = 1:4)),
	quote(.clorder.command(tr)),
	quote(.clorder.command(list(height = 1, order = 1:2), x = 1:2)),
	quote(.clorder.command(list(merge = matrix(c(-1, -2), 1), order = 1:2), x = 1:2)),
	quote(.clorder.command(list(merge = matrix(c(-1, -2), 1), height = 1), x = 1:2)),
	quote(clorder(tr, 1:3)),
	quote(clorder(list(merge = matrix(0, 0, 2), height = numeric(0), order = 1), 1)),
	quote(clorder(tr, c(1, NA, 3, 4))),
	quote(.clorder.command(tr, 1:4, 5)),
	quote(.clorder.command(tr, x = 1:4, z = 5)),
	quote(clorder(list(merge = matrix(c(-1, -1, -2, 1), 2), height = 1:2, order = 1:3), 1:3)),
	quote(clorder(list(merge = matrix(c(-1, -3, 1, -2, 1, 2), 3), height = 1:3, order = 1:4), 1:4)),
	quote(.plotfit.command(w = 1)),
	quote(plotfit(list(col = 1, grand = 1, resid = 1))),
	quote(plotfit(list(row = 1, grand = 1, resid = 1))),
	quote(plotfit(list(row = 1, col = 1, resid = 1))),
	quote(plotfit(list(row = 1, col = 1, grand = 1))),
	quote(plotfit(list(row = 1, col = 1, grand = NA, resid = 1))),
	quote(plotfit(list(row = c(NA, NA), col = 1, grand = 1, resid = c(1, 1)))),
	quote(plotfit(list(row = 1:2, col = 1:2, grand = 1, resid = 1), lty = 3)),
	quote(plotfit(fit, w = NA)),
	quote(usa(xlim = 1)),
	quote(usa(xlim = c(1, 2, 3), lty = 3)),
	quote(usa(ylim = 30)),
	quote(usa(add = NA)),
	quote(.usa.command(T, T, F, c(80, 100), c(30, 40), F, 7)),
	quote(.usa.command(states = T, colour = 3)),
	quote(.xysort.command(order = T)),
	quote(xysort(list(x = 1:3))),
	quote(xysort(1:3, 1:2)),
	quote(xysort(c(NA, 1), c(1, NA))),
	quote(.xysort.command(1:3, 1:3, order = NA)),
	quote(.vu.command(indent = 2)),
	quote(.vu.command("a", other = 1)),
	quote(.vu.command("a", line = 0)),
	quote(vu(c(".SP x", "a"))),
	quote(vu(rep(".BL", 14))),
	quote(vu("a", font = "nowhere")),
	quote(vu("a", font = "parts")),
	quote(vu("a", font = "short")))
done <- 0
for(e in cases) {
	r <- try(eval(e))
	plot(1:2)
	done <- done + 1
}
done == length(cases)
par(c("lty", "col"))
{
	vu("wide", width = 100)
	vu("high", height = 100)
}
