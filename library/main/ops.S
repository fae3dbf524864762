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

# The complex parts, modulus, argument and conjugate.
Re <- function(z)
{
	if(!is.complex(z)) return(as.double(z))
	.C("cx_re", z, as.integer(length(z)), double(length(z)))[[3]]
}
Im <- function(z)
{
	if(!is.complex(z)) return(double(length(z)))
	.C("cx_im", z, as.integer(length(z)), double(length(z)))[[3]]
}
Mod <- function(z)
{
	if(!is.complex(z)) return(abs(z))
	.C("cx_mod", z, as.integer(length(z)), double(length(z)))[[3]]
}
Arg <- function(z)
{
	if(!is.complex(z)) z <- as.complex(z)
	.C("cx_arg", z, as.integer(length(z)), double(length(z)))[[3]]
}
Conj <- function(z)
{
	if(!is.complex(z)) return(z)
	.C("cx_conj", z, as.integer(length(z)))[[1]]
}
