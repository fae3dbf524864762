# .C and .Fortran over the C test library: results come back as the list of
# the arguments, shared arguments are copied first unless COPY= says not,
# a matrix keeps its dim, and the argument checks report the routine.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
dyn.load(lib)
x <- as.double(1:3)
r <- .C("ff_scale", x = x, n = length(x), f = as.double(2))
r
x
m <- matrix(as.double(1:4), 2)
.C("ff_scale", m, as.integer(4), as.double(10))[[1]]
double.in.place <- function() {
	y <- as.double(1:2)
	.C("ff_scale", y, as.integer(2), as.double(2), COPY = c(F, T, T))
	y
}
double.in.place()
# Permanent data is copied even under COPY=F.
scale.in.place <- function(v) {
	.C("ff_scale", v, as.integer(1), as.double(2), COPY = c(F, T, T))
	v
}
c(scale.in.place(pi), pi)
c(is.loaded("ff_scale"), is.loaded("nope"), is.loaded("ff_scale", lib))
c(symbol.C("dqrdc"), symbol.For("dqrdc"))
# Each problem in a session of its own, since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo 'dyn.load(\"", lib, "\"); ", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem('.C("nope")')
problem('.Fortran("nope")')
problem('.C("ff_scale", c(1.5, NA), as.integer(2), 2.5)')
problem('.C("ff_scale", c(0/0, 0/0, 1), as.integer(3), 2.5, specialsok = Inf)')
problem('.C("ff_scale", c(1/0, 1), as.integer(2), 2.5)')
problem('.C("ff_scale", c(1/0, 1), as.integer(2), 2.5, NAOK = T, specialsok = F)')
# The same past the first few hundred elements, for each mode the scans read.
problem('.C("ff_scale", as.double(1:2), c(1:999, NA), 2.5)')
problem('.C("ff_scale", c(as.double(1:700), NA), as.integer(701), 2.5)')
problem('.C("ff_scale", c(as.double(1:600), 1/0, -1/0, 0/0), as.integer(603), 2.5)')
problem('.C("ff_scale", c(as.double(1:600), 1/0, -1/0), as.integer(602), 2.5)')
problem('.C("ff_scale", c(as.double(1:101), 1/0, as.double(1:400)), as.integer(502), 2.5)')
problem('.C("ff_scale", as.double(1:2), c(1:99, NA, 1:900), 2.5)')
problem('.Fortran("ff_scale", double(0), as.integer(0), 2.5)')
problem('.Fortran("ff_scale", list(1), as.integer(0), 2.5)')
problem('do.call(".C", c(list("ff_sum128"), as.list(as.double(1:130))))')
problem('invisible(.C("ff_scale", 2.5, as.integer(1), 2.5)); .C("ff_scale", 2.5, as.integer(1))')
# Allowed: missing values with NAOK, NaN and Inf with specialsok or NAOK.
.C("ff_scale", c(1.5, NA), as.integer(1), 2.5, NAOK = T)[[1]]
.C("ff_scale", c(1/0, -1/0, 0/0, NA, 1.5), as.integer(5), 2.5, NAOK = T)[[1]]
.C("ff_scale", c(0/0, 1/0, 1.5), as.integer(3), 2.5, specialsok = T)[[1]]
dyn.unload(lib)
is.loaded("ff_scale")
