# What users see when graphics go wrong: drawing through the primitives on
# the null device, a low-level function with no device, an index a call
# cannot supply, short structures, a device error inside a guarded call
# ending the page once (a later error does not end it again), and a word
# number outside the block.
polyline <- function(x, y) invisible(.Fortran("zlinsz", as.single(x), as.single(y), length(x)))
r <- try(polyline(c(0, 1), c(0, 1)))
r <- try(.Lines(1, 2))
.Wrap()
recorder()
r <- try(.Internal(.Input(), "S_gr_things", T, 10))
r <- try(.Internal(.Lines(1), "S_gr_things", T, 5))
r <- try(.Internal(.Hook(1), "S_gr_things", T, 12))
.Hook(3, c(1, 2), c(0, 0, 0))
r <- try(.Internal(.Image(1, 2, 3), "S_gr_things", T, 18))
.Marks(c(1, 2, 3), 4, c(1, 2))
.Text(c(1, 2), 3, c("  a", "b"), 0)
# A device error inside the guarded image call: the page is ended once.
r <- try(.Fortran("zimagz", as.single(1:2), as.single(1:2), as.single(1:3), 2, 2, 3,
	as.single(0), as.single(1), as.single(-1)))
r <- try(stop("a later error"))
r <- try(.Fortran("amstfz", 201, as.single(1)))
