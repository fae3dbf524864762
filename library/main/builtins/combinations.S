# Binomial coefficients and factorials: choose(n, k) and its logarithm
# lchoose(n, k), vectorised with recycling; factorial(x) as gamma(x + 1)
# and lfactorial(x) as lgamma(x + 1).
#
# k is rounded to the nearest integer.  For integer n, choose is 0 when k < 0
# or k > n (n >= 0), and exact while the result is below 2^53: up to 30 terms
# the product (n - k + 1) ... n / k! is formed term by term, each partial
# product itself a binomial coefficient and so an integer, rounded at every
# step.  Any coefficient below 2^53 needs at most 30 terms, since
# choose(62, 31) is already above it; longer products go through lgamma.
# A negative integer n is reduced by choose(n, k) = (-1)^k choose(k - n - 1, k).
# Other n use the general product, or the gamma ratio for k above 30.

choose <- function(n, k)
{
	if(!.is.numbers(n) || !.is.numbers(k)) stop("n and k must be numeric")
	.binomial(n, k, log = F)
}

lchoose <- function(n, k)
{
	if(!.is.numbers(n) || !.is.numbers(k)) stop("n and k must be numeric")
	.binomial(n, k, log = T)
}

factorial <- function(x)
gamma(x + 1)

lfactorial <- function(x)
lgamma(x + 1)

# log |gamma(x)| for any x that is not a pole, by reflection below 1/2.
.lgamma.abs <- function(x)
{
	value <- x
	low <- !is.na(x) & x < 0.5
	value[!low] <- lgamma(x[!low])
	if(any(low)) {
		y <- x[low]
		value[low] <- log(pi / abs(sin(pi * y))) - lgamma(1 - y)
	}
	value
}

# The terms of the short product, at most this many.
.binomial.terms <- 30

.binomial <- function(n, k, log)
{
	len <- if(length(n) && length(k)) max(length(n), length(k)) else 0
	n <- rep(as.double(n), length = len)
	k <- round(rep(as.double(k), length = len))
	value <- numeric(len)
	if(log) value[] <- -Inf
	ok <- !is.na(n) & !is.na(k)
	value[!ok] <- NA
	whole <- ok & n == round(n)
	# A negative integer n: the sign (-1)^k goes on the value at the end.
	flip <- whole & n < 0 & k >= 0 & k %% 2 == 1
	reduced <- whole & n < 0
	n[reduced] <- k[reduced] - n[reduced] - 1
	# Integer n: k > n gives 0; choose(n, k) = choose(n, n - k).
	zero <- ok & (k < 0 | (whole & k > n))
	live <- ok & !zero
	mirror <- live & whole & n - k < k
	k[mirror] <- n[mirror] - k[mirror]
	short <- live & k <= .binomial.terms
	if(any(short)) {
		ns <- n[short]
		ks <- k[short]
		r <- rep(1, length(ns))
		lr <- rep(0, length(ns))
		w <- whole[short]
		for(j in seq(length = max(ks))) {
			on <- ks >= j
			f <- (ns[on] - ks[on] + j) / j
			r[on] <- r[on] * f
			r[on & w] <- round(r[on & w])
			lr[on] <- lr[on] + log(abs(f))
		}
		value[short] <- if(log) lr else r
	}
	long <- live & !short
	if(any(long)) {
		nl <- n[long]
		kl <- k[long]
		lv <- .lgamma.ratio(nl + 1, nl - kl + 1) - lgamma(kl + 1)
		value[long] <- if(log) lv
			else {
				# The sign of gamma(n + 1) / gamma(n - k + 1) for a non-integer n.
				s <- .gamma.sign(nl + 1) * .gamma.sign(nl - kl + 1)
				v <- s * exp(lv)
				ifelse(whole[long], round(v), v)
			}
	}
	if(!log) value[flip] <- -value[flip]
	value
}

# log |gamma(a) / gamma(b)|.  For large b the two lgamma values are large
# and close, and their difference would lose most of its digits; there the
# difference of the Stirling series is formed directly:
#   (b - 1/2) log(a / b) + (a - b) (log a - 1) + c(a) - c(b),
# c being the series' correction terms, below 1e-20 of error from b = 100.
.lgamma.ratio <- function(a, b)
{
	value <- .lgamma.abs(a) - .lgamma.abs(b)
	big <- !is.na(b) & b >= 100
	if(any(big)) {
		a <- a[big]
		b <- b[big]
		d <- a - b
		correction <- function(x) 1/(12 * x) - 1/(360 * x^3) + 1/(1260 * x^5)
		value[big] <- (b - 0.5) * .log1p(d / b) + d * (log(a) - 1) + correction(a) -
			correction(b)
	}
	value
}

# log(1 + t) without the loss of log(1 + t) for small t: the rounding of
# u = 1 + t is taken back out.
.log1p <- function(t)
{
	u <- 1 + t
	ifelse(u == 1, t, log(u) - ((u - 1) - t) / u)
}

# The sign of gamma(x) away from its poles: negative on (-1, 0), (-3, -2) ...
.gamma.sign <- function(x)
ifelse(x > 0 | ceiling(-x) %% 2 == 0, 1, -1)
