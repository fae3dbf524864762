# The arithmetic, comparison and logical operators.  Each is one internal
# call of S_do_op whose index names the operation; with the second operand
# missing, +, - and ! act on one operand.

"^" <- function(e1, e2) .Internal(e1 ^ e2, "S_do_op", T, 1)
"%/%" <- function(e1, e2) .Internal(e1 %/% e2, "S_do_op", T, 2)
"%%" <- function(e1, e2) .Internal(e1 %% e2, "S_do_op", T, 3)
"*" <- function(e1, e2) .Internal(e1 * e2, "S_do_op", T, 4)
"+" <- function(e1, e2) .Internal(e1 + e2, "S_do_op", T, 5)
"-" <- function(e1, e2) .Internal(e1 - e2, "S_do_op", T, 6)
"/" <- function(e1, e2) .Internal(e1 / e2, "S_do_op", T, 7)
"|" <- function(e1, e2) .Internal(e1 | e2, "S_do_op", T, 8)
"&" <- function(e1, e2) .Internal(e1 & e2, "S_do_op", T, 9)
"!=" <- function(e1, e2) .Internal(e1 != e2, "S_do_op", T, 10)
"<" <- function(e1, e2) .Internal(e1 < e2, "S_do_op", T, 11)
"<=" <- function(e1, e2) .Internal(e1 <= e2, "S_do_op", T, 12)
"==" <- function(e1, e2) .Internal(e1 == e2, "S_do_op", T, 13)
">" <- function(e1, e2) .Internal(e1 > e2, "S_do_op", T, 14)
">=" <- function(e1, e2) .Internal(e1 >= e2, "S_do_op", T, 15)
"!" <- function(x) .Internal(!x, "S_do_op", T, 17)
sign <- function(x) .Internal(sign(x), "S_do_op", T, 18)

# The complex parts, modulus, argument and conjugate.  Each keeps the
# attributes of z (a matrix stays a matrix); a missing element gives NA
# (the modulus NaN when its only missing part is a NaN).  Other data is
# its own real part and, as double, its own modulus; the imaginary part
# and the argument take it as complex.
.cx.part <- function(routine, z)
{
	if(!is.complex(z)) storage.mode(z) <- "complex"
	value <- .C(routine, z, as.integer(length(z)), double(length(z)), NAOK = T, specialsok = T)[[3]]
	attributes(value) <- attributes(z)
	value
}
Re <- function(z)
{
	if(is.complex(z)) return(.cx.part("cx_re", z))
	storage.mode(z) <- "double"
	z
}
Im <- function(z) .cx.part("cx_im", z)
Mod <- function(z)
{
	if(is.complex(z)) return(.cx.part("cx_mod", z))
	storage.mode(z) <- "double"
	abs(z)
}
Arg <- function(z) .cx.part("cx_arg", z)
Conj <- function(z)
{
	if(!is.complex(z)) return(z)
	.C("cx_conj", z, as.integer(length(z)), NAOK = T, specialsok = T)[[1]]
}
