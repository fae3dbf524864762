# The drivers take a model number outside their range as model 1, and a
# model routine called on its own by name does what the driver's call of
# it does: rlc4 relocates as mreloc does with the same seed, and inmap
# lists the labels in order of first appearance.
x <- matrix(c(0.03, 0.98, -0.24, 0.46, 0.6, 1.25, 8.5, 8.76, 8.49, 6.59, 7.8, 7.65, -0.81, -1.01, 1.04, -0.24,
	0.2, 1.62, 8.56, 8.34, 8.24, 7.84, 8.31, 7.93), 12, 2)
n <- 12
p <- 2
run <- function(model, noise = 1) .Fortran("mclust", as.single(x), n, n, p, rep(7, p), scale = as.single(c(1, 1)),
	shape = as.single(c(1, 0.2)), as.integer(model), noise = as.integer(noise), single(1000), 1000,
	ierr = integer(1), size = integer(n - 1), merge = integer(2 * (n - 1)), crit = single(n - 1), as.single(0),
	as.single(1e-30), as.single(1e30), integer(1))
one <- run(1)
for(m in c(0, 12, -3)) {
	z <- run(m)
	cat("model", m, "ierr", z$ierr, "as model 1:", all(z$merge == one$merge) && all(z$crit == one$crit), "\n")
}
z <- run(9)
cat("group average with noise asked: ierr", z$ierr, "noise", z$noise, "\n")
cls <- c(1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 2, 2)
lw <- 400
rel <- function(model) .Fortran("mreloc", as.single(x), n, n, p, rep(7, p), as.single(c(1, 1)),
	as.single(c(1, 0.2)), as.integer(model), 0, class = as.integer(cls), 50, single(lw), as.integer(lw),
	ierr = integer(1), as.single(0), as.single(1e-30), as.single(1e30), integer(1), crit = single(3))
set.seed(7)
a <- rel(1)
set.seed(7)
b <- rel(7)
cat("relocation model 7 as model 1:", a$ierr == 0 && b$ierr == 0 && all(a$class == b$class) &&
	all(a$crit == b$crit), "\n")
set.seed(7)
a <- rel(4)
k <- .Fortran("inmap", k = integer(1), as.integer(c(2, 2, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1)), map = integer(2))
cat("inmap:", k$k, k$map, "\n")
k <- .Fortran("inmap", k = integer(1), as.integer(cls), map = integer(2))
set.seed(7)
e <- .Fortran("rlc4", as.single(x), n, k$k, class = as.integer(cls), k$map, integer(2), integer(2), integer(n),
	crit0 = single(1), crit1 = single(1), niter = integer(1), single(2 * p), p, single(2), single(lw))
cat("rlc4 as mreloc:", all(e$class == a$class), e$crit0 == a$crit[1], e$crit1 == a$crit[2],
	e$niter == a$crit[3], "\n")
cat("moves made:", sum(e$class != cls), "\n")
