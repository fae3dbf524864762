# The elementwise mathematical functions: one internal call of do_math each,
# computed in place on a copy of the data so that attributes are kept.

abs <- function(x) .Internal(abs(x), "do_math", T, 101)
floor <- function(x) .Internal(floor(x), "do_math", T, 102)
ceiling <- function(x) .Internal(ceiling(x), "do_math", T, 103)
trunc <- function(x) .Internal(trunc(x), "do_math", T, 104)
round <- function(x, digits = 0) .Internal(round(x, digits), "do_math", T, 105)
signif <- function(x, digits = 6) .Internal(signif(x, digits), "do_math", T, 130)

log <- function(x, base)
{
	if(missing(base)) .Internal(log(x), "do_math", T, 106)
	else .Internal(log(x), "do_math", T, 106) / .Internal(log(base), "do_math", T, 106)
}
log10 <- function(x) log(x, 10)
log2 <- function(x) log(x, 2)
exp <- function(x) .Internal(exp(x), "do_math", T, 108)
sqrt <- function(x) x^0.5

sin <- function(x) .Internal(sin(x), "do_math", T, 109)
cos <- function(x) .Internal(cos(x), "do_math", T, 110)
tan <- function(x) .Internal(tan(x), "do_math", T, 121)
atan <- function(x, y)
{
	if(missing(y)) .Internal(atan(x), "do_math", T, 111)
	else .Internal(atan(x, y), "do_math", T, 111)
}
asin <- function(x) .Internal(asin(x), "do_math", T, 112)
acos <- function(x) .Internal(acos(x), "do_math", T, 113)
sinh <- function(x) .Internal(sinh(x), "do_math", T, 122)
cosh <- function(x) .Internal(cosh(x), "do_math", T, 123)
tanh <- function(x) .Internal(tanh(x), "do_math", T, 124)
asinh <- function(x) .Internal(asinh(x), "do_math", T, 125)
acosh <- function(x) .Internal(acosh(x), "do_math", T, 126)
atanh <- function(x) .Internal(atanh(x), "do_math", T, 127)

gamma <- function(x) .Internal(gamma(x), "do_math", T, 131)
lgamma <- function(x) .Internal(lgamma(x), "do_math", T, 132)

cumsum <- function(x) .Internal(cumsum(x), "do_math", T, 128)
cumprod <- function(x) .Internal(cumprod(x), "do_math", T, 133)
cummax <- function(x) .Internal(cummax(x), "do_math", T, 134)
cummin <- function(x) -cummax(-x)
