# A function whose whole body is the interface's .Internal form passes its
# own arguments, so it works when they are those of .C and .Fortran; other
# arguments are refused with what they must be, naming the user's call,
# and in braces the form's own arguments are taken as written.
scaled <- function(NAME, ..., NAOK = F, specialsok = NA, COPY = NULL, CLASSES = NULL)
	.Internal(.Fortran(NAME, ..., NAOK, specialsok, COPY, CLASSES), "S_interface", T, 1)
scaled("dscal", 3:3, as.double(2), as.double(1:3), 1:1)[[3]]
scaled("dscal", 2:2, as.double(2), c(1.5, NA), 1:1, NAOK = T)[[3]]
braced <- function(x) {
	.Internal(.Fortran("dscal", 3:3, as.double(2), x, 1:1, F, NA, NULL, NULL), "S_interface", T, 1)
}
braced(as.double(1:3))[[3]]
{
	bare <- function(x) .Internal(.Fortran("dscal", 3:3, as.double(2), x, 1:1, F, NA, NULL, NULL), "S_interface", T, 1)
	try(bare(as.double(1:3)))
	bare.c <- function(x, y) .Internal(.C("dscal", x, y), "S_interface", T, 2)
	try(bare.c(1, 2))
	short <- function(x) { .Internal(.Fortran("dscal", 3:3, x), "S_interface", T, 1) }
	try(short(as.double(1:3)))
	invisible()
}
