# Every error of the chart commands, one case a line: the message, and a
# plot that works right after it; the parameters given to a failing call
# are back afterwards.
postscript("errors.ps")
par(lty = 1, col = 1)
cases <- list(
	quote(.legend.command(legend = "a")),
	quote(.legend.command(1, 2)),
	quote(.legend.command(list(x = 1, z = 2), legend = "a")),
	quote(.legend.command(1, NA, legend = "a")),
	quote(.legend.command(1, 2, l = "a")),
	quote(.boxplot.command(1:3)),
	quote(.boxplot.command(style = 1)),
	quote(.boxplot.command(1:3, 4:6, names = "a", style = 1)),
	quote(.boxplot.command(1:3, range = NA, style = 1)),
	quote(.bxp.command(style = 1)),
	quote(.bxp.command(z = list(stats = 5:1))),
	quote(.bxp.command(z = list(n = 1), style = 1)),
	quote(.bxp.command(z = list(5:1, c(3.5, 2.5), 1, "a", 1, 1, 9), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1, foo = 3), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1), style = list(confint = T), lty = 3)),
	quote(.bxp.command(z = list(stats = 5:1, names = c("a", "b")), style = list(medpch = 1, outpch = 1), lty = 3)),
	quote(.bxp.command(z = list(stats = 5:1), style = list(outpch = 1), lty = 3)),
	quote(.bxp.command(z = list(stats = 1:8), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1, conf = 1:3), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1, n = 1:2), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1), width = 1:2, style = 1)),
	quote(.bxp.command(z = list(stats = 5:1, out = 1:2, group = 1), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1, out = 1, group = 2), style = 1)),
	quote(.bxp.command(z = list(stats = 5:1), width = 0, style = 1)),
	quote(.bxp.command(z = list(stats = 5:1), ylim = 1, style = 1)),
	quote(.barplot.command(optargs = 1, style = 1)),
	quote(.barplot.command(1:3, style = 1)),
	quote(.barplot.command(1:3, optargs = 1)),
	quote(barplot(1:3, names = c("a", "b"))),
	quote(barplot(1:3, col = 2, legend = c("a", "b", "c", "d"), lty = 3)),
	quote(barplot(1:3, width = c(0, 1), histo = T)),
	quote(barplot(1:3, xlim = 1)),
	quote(barplot(1:3, ylim = 1)),
	quote(barplot(c(NA, NA))),
	quote(.mulbar.command(height = 1)),
	quote(.mulbar.command(1)),
	quote(mulbar(1:2, 1:3)),
	quote(mulbar(c(-1, 2), 1:2, lty = 3)),
	quote(.pie.command(style = 1)),
	quote(.pie.command(1:3)),
	quote(pie(1:3, names = c("a", "b"))),
	quote(pie(1:3, explode = 0)),
	quote(pie(1:3, explode = 4)),
	quote(pie(c(0, 0))),
	quote(pie(c(1, NA))),
	quote(hist(1:3, breaks = 2)),
	quote(hist(1:3, breaks = c(0, 2, 1))),
	quote(hist(1:3, breaks = c(1.5, 2, 3))),
	quote(hist(numeric(0))),
	quote(hist(c(NA, NA))),
	quote(hist(as.double(c(NA, NA)))),
	quote(hist(c("a", NA))),
	quote(hist(1:3, nclass = 0)))
done <- 0
for(e in cases) {
	r <- try(eval(e))
	plot(1:2)
	done <- done + 1
}
done == length(cases)
par(c("lty", "col"))
