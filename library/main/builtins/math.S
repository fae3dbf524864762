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

# ---- log1p, expm1 and the beta and polygamma functions --------------------------
# None of these has a compiled code: they are S over log, exp and lgamma,
# written so that the digits near the trouble spots stay.

# log(1 + x) for small x: the rounding of 1 + x is taken back by the ratio
# x / (u - 1), exact in binary floating point.
log1p <- function(x)
{
	u <- 1 + x
	below <- !is.na(u) & u < 0
	if(any(below)) {
		warning("NAs generated")
		u[below] <- NA
	}
	value <- log(u)
	small <- !is.na(u) & u != 1 & abs(x) < 0.5
	value[small] <- (value * x / (u - 1))[small]
	exact <- !is.na(u) & u == 1
	value[exact] <- x[exact]
	value
}

# exp(x) - 1 for small x, by the same correction.
expm1 <- function(x)
{
	u <- exp(x)
	value <- u - 1
	small <- !is.na(u) & u != 1 & abs(x) < 0.5
	value[small] <- (value * x / log(u))[small]
	exact <- !is.na(u) & u == 1
	value[exact] <- x[exact]
	value
}

# The remainder of Stirling's series for lgamma(x), x >= 10.
.lgamma.tail <- function(x)
{
	z <- 1/(x * x)
	(1/12 + z * (-1/360 + z * (1/1260 + z * (-1/1680 + z * (1/1188 + z * (-691/360360 +
		z/156)))))) / x
}

# log(beta(a, b)) with the large parts of the lgammas cancelled by hand, so
# that one tiny and one huge argument keep their digits.
lbeta <- function(a, b)
{
	if(any(!is.na(a) & a < 0) || any(!is.na(b) & b < 0)) warning("NAs generated")
	.lbeta(a, b)
}

.lbeta <- function(a, b)
{
	n <- max(length(a), length(b))
	if(length(a) == 0 || length(b) == 0) return(numeric(0))
	p <- pmin(a, b)
	q <- pmax(a, b)
	p <- rep(as.double(p), length.out = n)
	q <- rep(as.double(q), length.out = n)
	value <- rep(NA, n) + 0
	ok <- !is.na(p) & !is.na(q)
	ok <- ok & p >= 0
	value[ok & p == 0] <- Inf
	value[ok & p > 0 & q == Inf] <- -Inf
	ok <- ok & p > 0 & q < Inf
	big <- ok & p >= 10
	if(any(big)) {
		x <- p[big]
		y <- q[big]
		r <- x / (x + y)
		value[big] <- -0.5 * log(y) + 0.918938533204672742 + .lgamma.tail(x) +
			.lgamma.tail(y) - .lgamma.tail(x + y) + (x - 0.5) * log(r) + y * log1p(-r)
	}
	mixed <- ok & p < 10 & q >= 10
	if(any(mixed)) {
		x <- p[mixed]
		y <- q[mixed]
		value[mixed] <- lgamma(x) + .lgamma.tail(y) - .lgamma.tail(x + y) + x -
			x * log(x + y) + (y - 0.5) * log1p(-x / (x + y))
	}
	small <- ok & q < 10
	if(any(small)) {
		x <- p[small]
		y <- q[small]
		value[small] <- log(gamma(x) * (gamma(y) / gamma(x + y)))
	}
	value
}

beta <- function(a, b)
{
	if(any(!is.na(a) & a < 0) || any(!is.na(b) & b < 0)) warning("NAs generated")
	value <- exp(.lbeta(a, b))
	a <- rep(as.double(a), length.out = length(value))
	b <- rep(as.double(b), length.out = length(value))
	direct <- !is.na(value) & a > 0 & b > 0 & a + b < 171
	if(any(direct)) value[direct] <- gamma(a[direct]) * (gamma(b[direct]) / gamma(a[direct] + b[direct]))
	value
}

# The derivative deriv (0 or 1) of log(gamma(x)): the recurrence lifts x to
# 10 or more where the asymptotic series is good to the last digit, and the
# reflection formula takes negative x to positive.  NA at the poles.
.polygamma <- function(x, deriv)
{
	value <- x + 0
	v <- as.double(as.vector(x))
	out <- rep(NA, length(v)) + 0
	ok <- !is.na(v)
	ok <- ok & !(v <= 0 & v == floor(v))
	out[ok & v == Inf] <- if(deriv == 0) Inf else 0
	ok <- ok & v < Inf
	reflect <- ok & v < 0
	y <- ifelse(reflect, 1 - v, v)
	y[!ok] <- 10
	shift <- numeric(length(y))
	repeat {
		low <- y < 10
		if(!any(low)) break
		shift[low] <- shift[low] + if(deriv == 0) 1/y[low] else 1/y[low]^2
		y[low] <- y[low] + 1
	}
	z <- 1/(y * y)
	if(deriv == 0) {
		series <- log(y) - 0.5/y - z * (1/12 - z * (1/120 - z * (1/252 - z * (1/240 -
			z * (1/132 - z * (691/32760 - z/12))))))
		r <- series - shift
		if(any(reflect)) r[reflect] <- r[reflect] - pi / tan(pi * v[reflect])
	}
	else {
		series <- (1 + (0.5 + (1/6 - z * (1/30 - z * (1/42 - z * (1/30 - z * (5/66 -
			z * (691/2730 - z * 7/6))))))/y)/y)/y
		r <- series + shift
		if(any(reflect)) r[reflect] <- -r[reflect] + (pi / sin(pi * v[reflect]))^2
	}
	out[ok] <- r[ok]
	value[] <- out
	value
}

.poles <- function(x) any(!is.na(x) & x <= 0 & x == floor(x))

digamma <- function(x)
{
	if(.poles(x)) warning("NAs generated")
	.polygamma(x, 0)
}

trigamma <- function(x)
{
	if(.poles(x)) warning("NAs generated")
	.polygamma(x, 1)
}
