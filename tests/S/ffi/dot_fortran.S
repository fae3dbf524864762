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
is.loaded("ffscale")
dyn.unload(lib)
