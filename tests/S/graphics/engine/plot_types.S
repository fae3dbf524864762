# Plot types and simple figures on the recording device: a missing value
# breaks a line in two and a run of one point draws nothing; steps across
# and up first; a type letter that is none ends the call with the
# library's line, while data without a complete pair draw and report
# nothing; the diagonal; a grid of 2 by 3 cells with minor ticks asked for
# with a count of 0 draws its lines and no ticks; three nested boxes one
# raster apart; a routine that takes a compiled function refuses S data in
# its place; last, a straight line missing the plot warns.
recorder(echo = T)
invisible(.Fortran("typlot", as.single(c(1, 2, NA, 4, 5, 6, NA, 8)), as.single(c(1, 2, 3, 4, 5, 6, 7, 8)), 8,
	"l", NAOK = T))
invisible(.Fortran("typlot", as.single(c(0, 1, 2)), as.single(c(0, 1, 0)), 3, "s"))
invisible(.Fortran("typlot", as.single(c(0, 1, 2)), as.single(c(0, 1, 0)), 3, "S"))
r <- try(.Fortran("typlot", as.single(1:3), as.single(1:3), 3, "q"))
invisible(.Fortran("typlot", as.single(c(NA, 1)), as.single(c(1, NA)), 2, "q", NAOK = T))
invisible(.Fortran("ablinz", as.single(0), as.single(1)))
invisible(.Fortran("gridz", 2, 3, T, 0, 0))
invisible(.Fortran("bboxz", 3))
r <- try(.Fortran("lintfz", as.single(1:3), as.single(1:3), 3, 1, as.single(0), as.single(0)))
invisible(.Fortran("ablinz", as.single(5), as.single(0)))
