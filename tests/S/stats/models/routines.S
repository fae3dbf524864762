# The compiled term routines and column products reached from S: good_fit,
# bit-coded terms, expected-mean-square coefficients, column products with
# their flags, and the rearrangements of sparse cells.
options(warn = 1)  # warnings at once, the same in a batch task and typed
cand <- c(1, 0, 0, 1, 1, 0, 2, 1, 0)
.C("good_fit", as.integer(cand), n = 3:3, c(1:1, 1:1, 0:0), c(1:1, 2:2, 2:2), 3:3)$n
.C("good_fit", as.integer(cand), n = 3:3, c(0:0, 0:0, 2:2), c(1:1, 2:2, 2:2), 3:3)$n
.C("good_fit", as.integer(cand), n = 3:3, integer(3), c(1:1, 2:2, 2:2), 3:3)$n
bit.generate(3, 2)
bit.generate(3, 3)
bit.generate(3, 2, capacity = 4)
length(bit.generate(30, 1))
bit.generate(0, 2)
bit.xpd(c(5, 6, 7), 3)
# a balanced two-way layout, 3 by 4 levels, 2 replicates: the weights are
# the observations per level of each term (b n, a n, n)
ems.coef(c(1, 2, 3), c(8, 6, 2))
r <- try(.C("un_abbrev", list(quote(x + y)), c("x", "x"), c("xa", "xb"), 2:2))
.C("un_abbrev", list(quote(log(x) + y)), c("x", "y"), c("xvar", "yvar"), 2:2)[[1]]
terms(y ~ a + b, abb = c(a = "age"))
l <- matrix(c(1, 2, 3, 4, 5, 6), 3, 2, dimnames = list(NULL, c("a", "b")))
r <- matrix(c(1, 0, 1, 2, 2, 2), 3, 2, dimnames = list(NULL, c("x", "y")))
.Call("S_ColumnProds", l, r, 0:0)
.Call("S_ColumnProds", l, matrix(c(0, 0, 0, 1, 1, 1), 3), 4:4)
.Call("S_ColumnProds", l, cbind(c(1, 2, 3), c(0, 1, 0), c(1, 1, 1)), 2:2)
.Call("S_ColumnProds", c(1, 2, 3), c(2, NA, 4), 0:0)
x <- try(.Call("S_ColumnProds", c(1, 2, 3), c(1, 2), 0:0))
x <- try(.Call("S_ColumnProds", NULL, c(1, 2), 0:0))
z <- .C("S_Zcol", 2:2, 3:3, 4:4, counts = integer(3), rows = integer(4), values = double(4),
	c(1:1, 2:2, 2:2, 3:3), c(10.5, 20, 30, 40), offsets = integer(3))
z[c("counts", "rows", "values", "offsets")]
z <- .C("S_Zrow", 2:2, 0:0, 4:4, ints = integer(4), values = double(4), 1:4, c(10.5, 20, 30, 40),
	offsets = integer(2))
z[c("ints", "values", "offsets")]
.C("S_Zcol", 2:2, 3:3, 0:0, counts = c(7:7, 7:7, 7:7), integer(1), double(1), integer(1), double(1),
	offsets = c(9:9, 9:9, 9:9))[c("counts", "offsets")]
r <- try(.C("S_Zcol", 2:2, 3:3, 4:4, integer(3), integer(4), double(4), c(1:1, 2:2, 4:4, 3:3),
	double(4), integer(3)))
r <- try(.C("S_Zrow", 2:2, 0:0, 3:3, integer(3), double(3), 1:3, double(3), integer(2)))
r <- try(.C("S_Zrow", 0:0, 0:0, 2:2, integer(2), double(2), 1:2, double(2), integer(2)))
# counts that do not fit the arrays are refused before the routine runs
r <- try(.C("good_fit", as.integer(cand), n = 5:5, c(1:1, 1:1, 0:0), integer(5), 3:3))
r <- try(.C("bit_generate", integer(4), 10:10, 3:3, 2:2))
r <- try(.C("ems_coef", double(4), 1:3, double(3), 3:3))
r <- try(.C("S_Zcol", 2:2, 3:3, 4:4, integer(3), integer(2), double(4), 1:4, double(4), integer(3)))
r <- try(.C("terms_pass2", list(quote(a)), 1:1, 2:2, integer(1), integer(1), integer(1), list(NULL),
	"", 0:0, character(0), 0:0, integer(1), 0:0, 1:1))
r <- try(.C("bit_xpd", 1:2, 2.5, integer(4), 2:2))
