# Perspective plots through .Fortran on the recording device: quarter
# turns of a 2 x 3 matrix; an eye directly above the grid moved out to 1.5
# times the half extents and turned to the left side; a 3 x 3 bowl drawn
# with its hidden pieces left out, then drawn dashed after peropt (the old
# styles come back); points projected with the last view, an NA giving
# NA; and the refusals: all values missing, one row, the eye at the far
# edge, integers where the routine wants single precision.
m <- as.single(1:6)
unlist(.Fortran("rotarr", m, 2, 3, 2, 0, 0)[c(1, 5, 6)])
unlist(.Fortran("rotarr", m, 2, 3, 1, 0, 0)[c(1, 5, 6)])
v <- .Fortran("vantag", as.single(1:4), 2, 2, 0, 0, as.single(0), as.single(-0.5), 1, as.single(1), as.single(2))
unlist(v[4:8])
recorder(echo = T)
bowl <- as.single(c(2, 1, 2, 1, 0, 1, 2, 1, 2))
draw.bowl <- function(z, ez = 1.5, ey = 0.5, nx = 3)
	invisible(.Fortran("persp", z, as.single(1), as.single(1), as.single(-4), as.single(ey), as.single(ez),
		nx, 3, 300, 200, NAOK = T))
draw.bowl(bowl, 0.8)
old <- .Fortran("peropt", c(1, 2, 1), c(1, 1, 1), c(1, 1, 1))
unlist(old)
draw.bowl(bowl, 0.8)
old <- .Fortran("peropt", old[[1]], old[[2]], old[[3]])
p <- .Fortran("perspp", as.single(c(-1, 0, NA)), as.single(c(-1, 0, 0)), as.single(c(2, 0, 0)), 3, 0 * 1:3, 0 * 1:3,
	NAOK = T)
unlist(p[5:6])
r <- try(draw.bowl(as.single(rep(NA, 9))))
r <- try(draw.bowl(as.single(1:3), nx = 1))
r <- try(draw.bowl(bowl, ey = 1))
r <- try(.Fortran("persp", 1:9, 1, 1, -4, 0, 2, 3, 3, 300, 200))
