# Stepwise and all-subsets searches at their edges: a copied column, an
# exact fit, more subsets asked for than exist, the checks of the data and
# arguments, and the compiled entry refusing arrays shorter than its layout.
x <- matrix(c(1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 4, 3, 6, 5, 8, 9, 1, 1, 2, 2, 3, 3, 5, 4), 8, 3)
dimnames(x) <- list(NULL, c("a", "b", "c"))
y <- c(1.1, 2.3, 2.8, 4.2, 5.1, 5.8, 7.2, 8.1)
# every subset of three variables, with room for more than exist
s <- stepwise(x, y, method = "exhaustive", nbest = 5)
s$size
s$which
round(s$rss, 6)
# a copied column stands after its original: singular for the exhaustive
# search, skipped (no reduction) by forward selection
xx <- cbind(x, d = x[, 1])
r <- try(stepwise(xx, y, method = "exhaustive"))
dimnames(stepwise(xx, y, method = "forward")$which)[[1]]
# y an exact combination of two variables
ye <- x[, 1] + 2 * x[, 2]
r <- try(stepwise(x, ye, method = "forward"))
r <- try(stepwise(x, ye))
# forced through the origin, the largest size limited
s <- stepwise(x, y, intercept = F, method = "exhaustive", size.max = 2, nbest = 1)
s$which
# integer data and weights are doubles to the search
s <- stepwise(matrix(1:16, 8, 2) %% 5, 1:8, wt = rep(1:2, 4), method = "backward")
s$size
# the data and arguments the searches refuse
r <- try(stepwise(x, y[-1]))
r <- try(stepwise(x, y, wt = c(-1, rep(1, 7))))
r <- try(stepwise(x, c(NA, y[-1])))
r <- try(stepwise(x, c(Inf, y[-1])))
r <- try(stepwise(x, y, size.max = 4))
r <- try(stepwise(x, y, nbest = 0))
r <- try(stepwise(x, y, method = "sideways"))
r <- try(stepwise(x, y, f.crit = c(1, 2)))
r <- try(stepwise(x[1:4, ], y[1:4], method = "forward"))
r <- try(stepwise(x, rep(3, 8), method = "forward"))
r <- try(leaps(x, rep(0, 8), int = F))
r <- try(leaps(x[, 1, drop = F], y))
r <- try(leaps(x, y, names = c("p", "q")))
# the compiled entry: method 5 does nothing; a short work array is refused
# before the routine runs
z <- .Fortran("swallocate", as.double(rbind(t(x), y)), as.double(rep(1, 8)), 8:8, 3:3, 3:3, 1:1, 1:1, 1e-7, 2.5, 2.5,
	5:5, 0:0, double(92), integer(26), rss = double(10), which = integer(30), size = integer(10),
	f = double(10), ier = 1:1)
c(z$ier, sum(z$rss), sum(z$which), sum(z$size))
r <- try(.Fortran("swallocate", as.double(rbind(t(x), y)), as.double(rep(1, 8)), 8:8, 3:3, 3:3, 1:1, 1:1, 1e-7, 2.5, 2.5,
	1:1, 0:0, double(91), integer(26), rss = double(10), which = integer(30), size = integer(10),
	f = double(10), ier = 0:0))
r <- try(.Fortran("swallocate", as.double(rbind(t(x), y)), as.double(rep(1, 8)), 8:8, 3:3, 3:3, 1:1, 1:1, 1e-7, 2.5, 2.5,
	1:1, 0:0, double(92), integer(26), rss = double(10), which = integer(29), size = integer(10),
	f = double(10), ier = 0:0))
# a forced variable: in every exhaustive subset (two subsets of the
# smallest free size, three asked for), never marked by forward selection
run <- function(method) .Fortran("swallocate", as.double(rbind(t(x), y)), as.double(rep(1, 8)), 8:8, 3:3,
	3:3, 3:3, 1:1, 1e-7, 2.5, 2.5, as.integer(method), 1:1, double(3 * 10 + 9 * 5 + 3 * 5 + 3 * 4),
	integer(10 * 3 + 16), rss = double(18), which = integer(54), size = integer(18), f = double(18),
	ier = 0:0)
z <- run(1)
z$size
matrix(z$which, ncol = 3, byrow = T)[z$size != 0, ]
z <- run(2)
z$size
matrix(z$which, ncol = 3, byrow = T)[z$size != 0, ]
# work arrays past 32-bit counts are refused before anything is allocated
r <- try(stepwise(matrix(as.double(1:140000), 2, 70000), c(1, 2), method = "exhaustive"))
