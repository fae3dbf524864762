# A routine that converts its argument's data where they lie (single
# precision, copy 0) leaves the caller's objects as they were, bit for bit:
# a matrix given directly or inside a list (whose data .Call's copy of the
# matrix shares), a plain vector, list elements given directly, within a
# function, and the element of a list read from a database by a later
# session.  The sums show the routine saw the values.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_calls.so", sep = "")
dyn.load(lib)
ssum <- function(x) .Call("ff_single_sum", x)
M <- matrix(c(0.1, 0.2, 0.3, 1/3, 2/3, 1e-10), 3, dimnames = list(NULL, c("a", "b")))
M0 <- M + 0
v <- c(0.1, 1/3, 2/3)
v0 <- v + 0
a <- list(x = M, v = v)
sums <- c(ssum(M), ssum(a$x), ssum(a[[1]]), ssum(list(x = M)$x), ssum(v), ssum(a$v), ssum(a[["v"]]))
round(sums, 6)
c(identical(M, M0), identical(a$x, M0), identical(v, v0), identical(a$v, v0))
f <- function(X) {
	b <- list(x = X, y = as.double(X))
	r <- c(ssum(b$x), ssum(b$y), ssum(X))
	c(identical(X, M0), identical(b$x, M0), identical(b$y, as.double(M0)))
}
f(M)
identical(M, M0)
# Under COPY=F the routine is handed the caller's own vector to work in:
# the call and later ones go on (its count is not taken from it).
u <- c(0.1, 1/3, 2/3)
round(.Call("ff_single_sum", u, COPY = F), 6)
z <- rnorm(1000)
u[3]
# A list of the working database, read by a later session of the project.
stored <- list(x = M, v = v)
stored0 <- list(x = M0, v = v0)
synchronize()
session <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
session('dyn.load(lib); r <- c(ssum(stored$x), ssum(stored$v), ssum(stored[[1]])); print(round(r, 6)); print(c(identical(stored$x, stored0$x), identical(stored$v, stored0$v)))')
