# The generic operations on the low-level recording device, which has only
# seek, line-to, put-char and query of its own: a polyline leaving the plot
# and coming back (each clipped segment reported once, a seek to the
# re-entry point), a segment wholly outside, a mark drawn stroke by stroke,
# the clipper called by name, and too few points (its
# warning at the end in both ways, the device closed after it).  The plot maps x to
# 287 + 2866 x and y to 357.5 + 1905 y rasters, clipped to usr 0-1.
recorder(low = T)
.Lines(c(0, 2, 0.5), c(0.5, 0.5, 0.6))
.Segments(c(0.1, -1), c(0.1, -1), c(0.2, -2), c(0.3, -2))
.Marks(0.5, 0.5, 1)
r <- .Fortran("lclipz", as.single(c(-5, 15)), as.single(c(5, 5)), as.single(c(0, 10)),
	as.single(c(10, 0)), xo = single(2), yo = single(2), c = integer(1))
r[c("xo", "yo", "c")]
r <- .Fortran("blinsz", as.single(0.5), as.single(0.5), 1)
