# The by-reference entries of the generator and the kernels through .C and
# .Fortran: fseedi_, ranu_ and fseedo_ draw what runif draws from the same
# seed and leave the same new seed; the kernel entries work on the standard
# form without checks.
set.seed(0)
u <- runif(5)
after <- .Random.seed
set.seed(0)
invisible(.C("fseedi_"))
v <- c(.C("ranu_", x = double(1))$x, .Fortran("ranu", x = double(1))$x, .C("ranu_", x = double(1))$x, .C("ranu_", x = double(1))$x, .C("ranu_", x = double(1))$x); invisible(.C("fseedo_"))
all(u == v)
all(.Random.seed == after)
# The same three values the generator's first steps give after set.seed(0).
set.seed(0); invisible(.C("fseedi_")); r <- .C("ranu_", x = double(1))$x; invisible(.C("fseedo_"))
r * 2^31
.Fortran("vexalqnorm", as.double(0.975), out = double(1))$out == qnorm(0.975)
.Fortran("vexalpchisq", as.double(3), as.double(-1), out = double(1))$out
.Fortran("vexalpnorm", as.double(1.5), out = double(1))$out == pnorm(1.5)
.Fortran("vexalpweibull", as.double(2), as.double(1.5), out = double(1))$out == pweibull(2, 1.5)
.Fortran("vexaldbinom", as.double(3), as.double(10), as.double(0.25), out = double(1))$out == dbinom(3, 10, 0.25)
.Fortran("vexalqgamma", as.double(0.3), as.double(2.5), out = double(1))$out == qgamma(0.3, 2.5)
# The variate entries draw from the words in memory without checking the flag.
set.seed(3); w <- rnorm(2)
set.seed(3); invisible(.C("fseedi_")); w2 <- c(.Fortran("vexalrnorm", x = double(1))$x, .Fortran("vexalrnorm", x = double(1))$x); invisible(.C("fseedo_"))
all(w == w2)
# The Fisher network's node and bound entries: a node's totals sorted, and
# the most balanced completion of the 2 x 2 subtable with margins (3, 2) and
# (3, 2), y11 = 2, which leaves log 3! + log 2! - log 2 = log 6.
s <- .Fortran("dfexsort", as.integer(c(0, 4, 2)), out = integer(3), as.integer(3), count = integer(1))
s$out; s$count
abs(.Fortran("dfexmini", as.integer(c(3, 2)), as.integer(c(3, 2)), as.integer(2), as.integer(2), as.integer(5), val = log(12))$val - log(6)) < 1e-12
