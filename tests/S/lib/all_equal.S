# all.equal: TRUE within the tolerance (1.5e-8), else messages on the
# values, lengths, modes, names and other attributes.
cases <- list(
	list(1, 1 + 1e-10), list(1, 1.1), list(c(1, 2, 3), c(1, 2, 3.5)), list(1:3, c(1, 2, 3)),
	list(1:3, 1:4), list(c(a = 1), c(b = 1)), list(c(a = 1), 1), list(1, c(b = 1)),
	list(1, "1"), list(c(1, NA), c(1, 2)), list(c(1, NA), c(1, NA)), list("a", "b"),
	list(c("a", "b"), c("a", "c", "d")), list(T, F), list(c(T, NA), c(T, NA)),
	list(0, 1e-10), list(0, 1e-3), list(Inf, Inf), list(1, Inf), list(NULL, NULL),
	list(numeric(0), numeric(0)), list(1e10, 1e10 + 1), list(1e10, 1e10 + 1000))
for(case in cases) print(all.equal(case[[1]], case[[2]]))
all.equal(1, 1.01, tolerance = 0.1)
all.equal(1, 1.01, tol = 0.001)
all.equal(100, 101, scale = 1)
all.equal(100, 110, scale = 10)
all.equal(list(a = 1, b = "x"), list(a = 2, b = "x"))
all.equal(list(1, 2), list(1))
all.equal(list(1, list(2, 3)), list(1, list(2, 4)))
all.equal(matrix(1:4, 2), matrix(1:4, 1))
all.equal(matrix(1:4, 2), 1:4)
all.equal(matrix(1:4, 2), 1:4, check.attributes = F)
all.equal(factor(c("a", "b")), factor(c("a", "c")))
all.equal(function(x) x, function(x) x + 1)
all.equal(function(x) x, function(x) x)
all.equal(data.frame(a = 1:2), data.frame(a = c(1, 2.5)))
