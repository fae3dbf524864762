# An argument whose data the caller shares comes back as a copy of its own:
# the caller's objects never change, two arguments over one object stay
# two, a changed matrix keeps its attributes, and an argument the routine
# left alone can be changed afterwards on either side without the other.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
dyn.load(lib)
x <- as.double(1:4)
r <- .C("ff_double_into", x, x, length(x))
r[[1]]
r[[2]]
x
# The same within a function, the object bound under two names, and under
# COPY=F for the second argument, which then is the caller's own.
twice <- function() {
	v <- as.double(1:3)
	w <- v
	r <- .C("ff_double_into", v, v, length(v))
	print(list(r[[1]], r[[2]], v, w))
	u <- as.double(1:3)
	r <- .C("ff_double_into", u, u, length(u), COPY = c(T, F, T))
	list(r[[1]], r[[2]], u)
}
twice()
m <- matrix(as.double(1:6), 2, dimnames = list(c("a", "b"), NULL))
s <- .C("ff_scale", m, length(m), as.double(10))[[1]]
s
m
s[1, 1] <- -1
attributes(s)
m[1, 1]
# Left alone by the routine (scaled by 1): the result and the caller's
# object are still two objects.
y <- as.double(c(1.5, 2.5, 3.5))
k <- .C("ff_scale", y, length(y), as.double(1))
k[[1]][1] <- 99
y[2] <- 77
k[[1]]
y
mm <- matrix(as.double(1:4), 2)
km <- .C("ff_scale", mm, length(mm), as.double(1))[[1]]
km[2, 2] <- 0
mm
km
