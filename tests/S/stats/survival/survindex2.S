# The curve point in force at requested times, per stratum, against a numpy
# search (golden_survindex2.py), with curve points at and below 0; a stratum
# beyond the slots asked for is left at -1, not written past them.
si.stime <- c(0, 2, 5, 9, -1, 3, 4)
si.strata <- c(1, 1, 1, 1, 2, 2, 2)
si.times <- c(-2, 0, 1, 3, 5, 7, 10)
si.indx <- c(1, 1, 1, 2, 3, 3, -1, 5, 5, 5, 6, -1, -1, -1)
si.flag <- c(1, 2, 0, 0, 2, 0, 0, 1, 0, 0, 2, 0, 0, 0)
nt <- length(si.times)
z <- .C("S_survindex2", length(si.stime), as.double(si.stime), as.integer(si.strata), nt, as.double(si.times), 2,
	indx = integer(2 * nt), indx2 = integer(2 * nt))
c(all(z$indx == si.indx), all(z$indx2 == si.flag))
matrix(z$indx, nt, dimnames = list(si.times, c("1", "2")))
.C("S_survindex2", length(si.stime), as.double(si.stime), as.integer(si.strata), nt, as.double(si.times), 1,
	indx = integer(nt), indx2 = integer(nt))$indx
.C("S_survindex2", 0, double(0), integer(0), 2, as.double(c(1, 2)), 1, indx = integer(2), indx2 = integer(2))$indx
