# Charts through .Fortran on the recording device: the class rule, breaks
# and counts of histograms (integer data shifted by half a class, given
# breaks with values on their ends and outside, prob heights summing to 1,
# nothing counted giving 0 heights, a breaks vector shorter than the
# count of breaks given refused at the call), box centres, an arc's points and its
# capacity error, the map's first polyline and the end of its walk, a bar
# chart of three values and a quantile plot of 3 against 6 values;
# integers where reals are wanted are an error naming the argument; last,
# a pie of values summing to 0 draws nothing and warns.
x <- as.single(c(0, 1, 1, 2, 2, 2, 3, 3, 4, 5, 5, 6))
.Fortran("hhdonz", x, 12, k = 0, ks = 0)[c("k", "ks")]
b <- .Fortran("hhbrkz", x, 12, 5, nb = 0, breaks = single(17))
b$nb
b$breaks[1:b$nb]
.Fortran("hhcntz", as.single(c(0, 1, 1.5, 2, 3)), 5, 3, as.single(c(0, 1, 2)), counts = single(2), F)$counts
p <- .Fortran("hhcntz", x, 12, b$nb, b$breaks, heights = single(b$nb - 1), T)$heights
round(p, 4)
round(sum(p), 5)
.Fortran("hhcntz", as.single(c(-1, 9)), 2, 3, as.single(c(0, 1, 2)), heights = single(2), T)$heights
r <- try(.Fortran("hhcntz", c(1, 2), 2, 3, as.single(c(0, 1, 2)), single(2), F))
r <- try(.Fortran("hhistz", x, 12, F, F, 5, as.single(c(0, 2, 4))))
r <- try(.Fortran("hhistz", x, 12, F, F, as.integer(NA), as.single(0)))
unlist(.Fortran("bxxfz", 3, 2, x = single(1), w = single(1))[c("x", "w")])
unlist(.Fortran("bxxvz", 2, 2, as.single(c(1, 1)), F, x = single(1), w = single(1))[c("x", "w")])
a <- .Fortran("gnarcz", as.single(0), as.single(0), as.single(1), as.single(90), as.single(0), x = single(400),
	y = single(400), n = 400)
round(c(a$x[1], a$y[1], a$x[a$n], a$y[a$n]), 5)
r <- try(.Fortran("gnarcz", as.single(0), as.single(0), as.single(1), as.single(0), as.single(360),
	single(2), single(2), 2))
m <- .Fortran("usabdy", x = single(44), y = single(44), n = 0, k = 0)
c(m$n, m$k)
unlist(.Fortran("usabdy", single(44), single(44), n = 5, k = 75)[c("n", "k")])
recorder(echo = T)
invisible(.Fortran("brpltz", as.single(c(2, 3, 1)), 3))
invisible(.Fortran("eepltz", as.single(c(3, 1, 2)), 3, as.single(c(60, 10, 50, 20, 40, 30)), 6))
{
	invisible(.Fortran("piez", as.single(c(0, 0)), 2, c(0, 0), as.single(0.8), as.single(0.3), as.single(1.5), c(F, F),
		single(2), single(2), single(2), F))
}
