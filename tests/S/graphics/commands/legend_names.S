# legend takes abbreviations of its arguments as the legend command does:
# one that abbreviates several arguments not given (l: legend, lty, lwd)
# is refused with the command's message, naming the user's call, for the
# first of them it looks for; a unique one (le, lt, lw) is taken.
postscript(tempfile("legend"))
plot(1:3)
cases <- list(quote(legend(1, 2, l = "a")), quote(legend(1, 2, le = "a", l = 2)),
	quote(legend(1, 2, "a", lt = 2, l = 1)), quote(legend(1, 2)))
for(case in cases) r <- try(eval(case))
legend(1, 2, le = "a", lt = 2, lw = 3)
cat("drawn\n")
