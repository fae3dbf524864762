# The steps of the subset-sum search, each on a case small enough to work
# by hand.
i <- as.integer
# makehp: keys 3 1 4 1 5 plus 10, codes row * 2m + ord(1) = 10 row + 7,
# then heap order: 15 at the root, its children 13 and 14.
h <- .Fortran("makehp", s = as.single(c(3, 1, 4, 1, 5)), i(5), code = integer(5), pos = integer(5), as.single(10), i(7))
h[c("s", "code", "pos")]
# napd2: the bits of 13 = 1101, lowest first.
.Fortran("napd2", i(13), l = logical(32))$l[1:5]
# napbst: four candidates into a result heap of three, filled from the
# last slot; the 7 is pushed out by the 1.  napsrt then sorts ascending.
b <- list(dist = single(3), c1 = integer(3), c2 = integer(3), nfound = i(0))
for (d in c(5, 2, 7, 1)) b <- .Fortran("napbst", as.single(d), i(d), -i(d), dist = b$dist, i(3), c1 = b$c1, c2 = b$c2, nfound = b$nfound)[c("dist", "c1", "c2", "nfound")]
b
.Fortran("napsrt", dist = b$dist, i(3), c1 = b$c1, c2 = b$c2, b$nfound)[c("dist", "c1", "c2")]
# A result heap that is not full cannot be sorted.
r <- try(.Fortran("napsrt", as.single(1:3), i(3), integer(3), integer(3), i(2)))
# napdec with one number per quarter: left code 2 * 4 + 1 decodes to
# quarter 1 only, right code 1 * 4 + 2 to quarter 4 only.
.Fortran("napdec", i(9), i(6), i(1), w = logical(4), i(4), i(1), i(1), i(1))$w
