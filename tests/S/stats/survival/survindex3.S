# The summary rows of curves at requested times against a numpy reference
# (golden_survindex3.py): a start time that leaves a stratum's first point
# uncounted, requested times before, between, at and after the points,
# with and without extended rows; a time with no values is NA.
i3.time <- c(1, 2, 4, 6, 9, 2.5, 3, 5)
i3.strata <- c(1, 1, 1, 1, 1, 2, 2, 2)
i3.risk <- c(10, 9, 7, 4, 2, 6, 5, 3)
i3.event <- c(1, 2, 1, 1, 1, 1, 1, 2)
i3.cens <- c(0, 0, 1, 2, 0, 0, 1, 0)
i3.enter <- c(0, 1, 0, 0, 0, 0, 0, 1)
i3.surv <- c(0.90000000000000002, 0.69999999999999996, 0.59999999999999998, 0.45000000000000001, 0.20000000000000001, 0.82999999999999996, 0.66000000000000003, 0.22)
i3.se <- c(0.10000000000000001, 0.12, 0.13, 0.14999999999999999, 0.16, 0.20000000000000001, 0.20999999999999999, 0.25)
i3.lower <- c(0.84999999999999998, 0.64999999999999991, 0.54999999999999993, 0.40000000000000002, 0.15000000000000002, 0.77999999999999992, 0.60999999999999999, 0.16999999999999998)
i3.upper <- c(0.95000000000000007, 0.75, 0.65000000000000002, 0.5, 0.25, 0.88, 0.71000000000000008, 0.27000000000000002)
i3.times <- c(0.80000000000000004, 1, 2, 3, 7, 10)
i3.e0.risk <- c(0, NA, 9, 7, 2, 0, 6, 6, 5)
i3.e0.event <- c(0, NA, 2, 2, 4, 0, 0, 0, 2)
i3.e0.cens <- c(0, NA, 0, 0, 3, 0, 0, 0, 1)
i3.e0.enter <- c(0, NA, 1, 1, 1, 0, 0, 0, 0)
i3.e0.surv <- c(1, NA, 0.69999999999999996, 0.69999999999999996, 0.45000000000000001, 1, 1, 1, 0.66000000000000003)
i3.e0.se <- c(0, NA, 0.12, 0.12, 0.14999999999999999, 0, 0, 0, 0.20999999999999999)
i3.e0.lower <- c(1, NA, 0.64999999999999991, 0.64999999999999991, 0.40000000000000002, 1, 1, 1, 0.60999999999999999)
i3.e0.upper <- c(1, NA, 0.75, 0.75, 0.5, 1, 1, 1, 0.71000000000000008)
i3.e0.placed <- c(5, 4)
i3.e0.ptimes <- c(0.80000000000000004, 1, 2, 3, 7, 0.80000000000000004, 1, 2, 3)
i3.e1.risk <- c(0, NA, 9, 7, 2, 0, 0, 6, 6, 5, 0, 0)
i3.e1.event <- c(0, NA, 2, 2, 4, 5, 0, 0, 0, 2, 4, 4)
i3.e1.cens <- c(0, NA, 0, 0, 3, 3, 0, 0, 0, 1, 1, 1)
i3.e1.enter <- c(0, NA, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1)
i3.e1.surv <- c(1, NA, 0.69999999999999996, 0.69999999999999996, 0.45000000000000001, 0.20000000000000001, 1, 1, 1, 0.66000000000000003, 0.22, 0.22)
i3.e1.se <- c(0, NA, 0.12, 0.12, 0.14999999999999999, 0.16, 0, 0, 0, 0.20999999999999999, 0.25, 0.25)
i3.e1.lower <- c(1, NA, 0.64999999999999991, 0.64999999999999991, 0.40000000000000002, 0.15000000000000002, 1, 1, 1, 0.60999999999999999, 0.16999999999999998, 0.16999999999999998)
i3.e1.upper <- c(1, NA, 0.75, 0.75, 0.5, 0.25, 1, 1, 1, 0.71000000000000008, 0.27000000000000002, 0.27000000000000002)
i3.e1.placed <- c(5, 4)
i3.e1.ptimes <- c(0.80000000000000004, 1, 2, 3, 7, 0.80000000000000004, 1, 2, 3)
same <- function(a, b) length(a) == length(b) && all(is.na(a) == is.na(b)) &&
	all(abs(a[!is.na(b)] - b[!is.na(b)]) < 1e-15)
index3 <- function(extend, ns = 2) {
	nt <- length(i3.times)
	.C("S_survindex3", length(i3.time), i3.time, as.integer(i3.strata), nt, i3.times, as.integer(ns),
		as.integer(i3.risk), as.integer(i3.event), as.integer(i3.cens), as.integer(i3.enter), i3.surv, i3.se,
		i3.lower, i3.upper, risk = integer(ns * nt), event = integer(ns * nt), cens = integer(ns * nt),
		enter = integer(ns * nt), surv = double(ns * nt), se = double(ns * nt), lower = double(ns * nt),
		upper = double(ns * nt), 1.5, as.integer(extend), placed = integer(ns), ptimes = double(ns * nt))
}
for(ext in 0:1) {
	z <- index3(ext)
	rows <- length(get(paste("i3.e", ext, ".risk", sep = "")))
	ok <- sapply(c("risk", "event", "cens", "enter", "surv", "se", "lower", "upper"),
		function(k, z, rows, ext) same(z[[k]][seq(length = rows)], get(paste("i3.e", ext, ".", k, sep = ""))),
		z, rows, ext)
	print(c(ok, placed = all(z$placed == get(paste("i3.e", ext, ".placed", sep = ""))),
		ptimes = same(z$ptimes[1:9], get(paste("i3.e", ext, ".ptimes", sep = "")))))
}
z <- index3(1)
cbind(risk = z$risk, event = z$event, surv = z$surv)
# room for one stratum only: the second is left alone
z <- index3(1, 1)
c(z$placed, length(z$risk))
z$risk
