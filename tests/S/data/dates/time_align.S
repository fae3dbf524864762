# Aligning series positions to new positions: matches within the
# tolerance, the methods for the rest, interpolation weights, order.
x <- c(1, 2, 3)
p <- c(0.5, 2, 2.4, 2.5, 2.6, 3.5)
cases <- rbind(c("nearest", "NA", "0"), c("nearest", "NA", "0.5"), c("NA", "NA", "0.3"),
	c("before", "nearest", "0"), c("before", "drop", "0"), c("after", "NA", "0"), c("drop", "NA", "0"))
for(i in 1:nrow(cases)) {
	a <- timeAlign(x, p, cases[i, 1], cases[i, 2], as.double(cases[i, 3]))
	cat(cases[i, ], ":", ifelse(a$na, "NA", ifelse(a$drop, "drop", a$index)), "\n")
}
a <- timeAlign(x, c(0.5, 1, 2.25, 4), "interp", "nearest")
a
# Positions are taken as sorted; descending inputs give the indices of
# their own order.
timeAlign(rev(x), rev(p), "nearest")$index
timeAlign(x, rev(p), "before", "nearest")$index
# Times: a tolerance of 1/24 day matches observations within the hour.
obs <- timeDate(c("1/1/2000 00:00", "1/1/2000 06:00", "1/2/2000 00:00"))
at <- timeDate(c("1/1/2000 00:30", "1/1/2000 01:30", "1/1/2000 05:30", "1/3/2000 00:00"))
timeAlign(obs, at, "NA", matchtol = 1/24)
timeAlign(obs, at, "after", "nearest")$index
r <- try(timeAlign(x, p, "middle"))
r <- try(timeAlign(x, p, "before", "interp"))
r <- try(timeAlign(x, p, matchtol = -1))
r <- try(timeAlign(obs, p))
r <- try(timeAlign(obs, at[0]))
r <- try(.Call("num_align", x, p, "NA", 0))
