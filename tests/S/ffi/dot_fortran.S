# .Fortran over the gfortran test library: the symbol gets its underscore,
# data pointers come first and a character argument's hidden length (of its
# first string) reaches the routine after them.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_f.so", sep = "")
dyn.load(lib)
.Fortran("ffstrlen", c("seven..", "x"), integer(1))[[2]]
.Fortran("ffstrlen", "", integer(1))[[2]]
.Fortran("ffscale", as.double(1:4), length(1:4), as.double(0.5))[[1]]
# c(1, 2, 3) is integer: taken for double precision it is written past its end.
cat(try(.Fortran("ffscale", c(1, 2, 3), 3:3, 0.5), silent = T)$message, "\n", sep = "")
# A zero-length argument is refused unless it is coerced to another class,
# whatever its mode; NaN and infinite values pass with NAOK.
classes <- c("numeric", "integer", "numeric")
zero <- list(double(0), integer(0), NULL, character(0), logical(0), complex(0))
for (z in zero) {
	r <- try(.Fortran("ffscale", z, as.integer(0), 0.5, CLASSES = classes), silent = T)
	cat(class(z), ":", if (inherits(r, "Error")) r$message else paste("accepted, length", length(r[[1]])), "\n")
}
cat(try(.Fortran("ffscale", double(0), as.integer(0), 0.5), silent = T)$message, "\n", sep = "")
.Fortran("ffscale", c(1/0, 0/0, NA, 2), as.integer(4), 0.5, NAOK = T)[[1]]
is.loaded("ffscale")
dyn.unload(lib)
