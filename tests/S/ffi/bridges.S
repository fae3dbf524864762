# A gfortran routine printing through dblepr and intpr and warning through
# warning: the explicit counts, not the hidden lengths, say how much of each
# label is used.  The warning comes last, where batch and typed runs show it.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_f.so", sep = "")
dyn.load(lib)
r <- .Fortran("ffreport", c(1.5, -2, 1e10), as.integer(3), as.integer(c(7, -1)))
