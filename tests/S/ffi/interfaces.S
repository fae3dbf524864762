# Interfaces registered for compiled routines: objects of class interface
# in the meta data (named ic#NAME for C, if#NAME for Fortran), read on the
# first call after a library was opened.  They fix the argument count, the
# classes the arguments are coerced to, the copy flags and which arguments
# may hold missing values.
setClass("interface", representation(classes = "character", copy = "integer", naok = "logical", language = "character"))
register <- function(name, classes, copy = rep(1, length(classes)), naok = rep(F, length(classes)))
	invisible(.putMeta(name, new("interface", classes = classes, copy = as.integer(copy), naok = naok, language = "C")))
lib <- function(name) paste(getenv("S_HOME"), "/../tests/ffi_libs/", name, sep = "")
register("ic#ff_scale", c("numeric", "integer", "numeric"), naok = c(T, F, F))
dyn.load(lib("kelbtest_c.so"))
# The integer data is coerced to the registered numeric class.
.C("ff_scale", 1:3, 3, 2)[[1]]
# Missing values as registered when the call gives no permissions.
.C("ff_scale", c(1, NA), 2, 2, NAOK = logical(0))[[1]]
.C("ff_scale", c(1, NA), 2, 2)[[1]]
# Permissions given by the call replace the registered ones.
r <- try(.C("ff_scale", c(1, NA), 2, 2, NAOK = F))
r <- try(.C("ff_scale", 1, 1))
# Faulty interface objects, read when the next library is opened.
register("ic#ff_identity", "numeric", copy = 2)
register("ic#ff_which", c("numeric", "integer"), copy = 1)
register("if#ffscale", c("list", "integer", "numeric"))
dyn.load(lib("kelbtest_c2.so"))
r <- try(.C("ff_identity", 1))
r <- try(.C("ff_which", 1, 2))
dyn.load(lib("kelbtest_f.so"))
r <- try(.Fortran("ffscale", 1, 1, 2))
