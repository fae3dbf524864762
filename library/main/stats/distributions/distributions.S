# The density, probability, quantile and random-variate functions of the
# distributions, and set.seed.  Each reaches its distribution's entry through
# the .Internal index (the distribution number); the entries recycle every
# argument, give NA for missing values and NaN (with one warning) for
# parameters the distribution does not allow.

set.seed <- function(seed) invisible(.Internal(set.seed(seed), "S_setseed", T, 0))

# The seed a project starts from until its first draw stores one of its own
# (the words that set.seed(0) gives).
.Random.seed <- c(21, 14, 49, 32, 43, 1, 32, 22, 36, 23, 28, 3)

dbeta <- function(x, shape1, shape2) .Internal(dbeta(x, shape1, shape2), "S_dfuns", T, 1)
pbeta <- function(q, shape1, shape2, ncp = 0)
{
	if(missing(ncp)) .Internal(pbeta(q, shape1, shape2), "S_pfuns", T, 1)
	else {
		value <- .noncentral("S_ncbeta_prob", q, shape1, shape2, ncp)
		if(any(is.nan(value))) warning("One or more illegal parameters")
		value
	}
}
qbeta <- function(p, shape1, shape2) .Internal(qbeta(p, shape1, shape2), "S_qfuns", T, 1)
rbeta <- function(n, shape1, shape2) .Internal(rbeta(n, shape1, shape2), "S_rfuns", T, 1)

dcauchy <- function(x, location = 0, scale = 1) .Internal(dcauchy(x, location, scale), "S_dfuns", T, 2)
pcauchy <- function(q, location = 0, scale = 1) .Internal(pcauchy(q, location, scale), "S_pfuns", T, 2)
qcauchy <- function(p, location = 0, scale = 1) .Internal(qcauchy(p, location, scale), "S_qfuns", T, 2)
rcauchy <- function(n, location = 0, scale = 1) .Internal(rcauchy(n, location, scale), "S_rfuns", T, 2)

dchisq <- function(x, df) .Internal(dchisq(x, df), "S_dfuns", T, 3)
pchisq <- function(q, df, ncp = 0)
{
	if(missing(ncp)) .Internal(pchisq(q, df), "S_pfuns", T, 3)
	else {
		value <- .noncentral("S_ncchisq_prob", q, df, NULL, ncp)
		if(any(is.nan(value))) warning("One or more illegal parameters")
		value
	}
}
qchisq <- function(p, df) .Internal(qchisq(p, df), "S_qfuns", T, 3)
rchisq <- function(n, df) .Internal(rchisq(n, df), "S_rfuns", T, 3)

dexp <- function(x, rate = 1) .Internal(dexp(x, rate), "S_dfuns", T, 4)
pexp <- function(q, rate = 1) .Internal(pexp(q, rate), "S_pfuns", T, 4)
qexp <- function(p, rate = 1) .Internal(qexp(p, rate), "S_qfuns", T, 4)
rexp <- function(n, rate = 1) .Internal(rexp(n, rate), "S_rfuns", T, 4)

df <- function(x, df1, df2) .Internal(df(x, df1, df2), "S_dfuns", T, 5)
pf <- function(q, df1, df2) .Internal(pf(q, df1, df2), "S_pfuns", T, 5)
qf <- function(p, df1, df2) .Internal(qf(p, df1, df2), "S_qfuns", T, 5)
rf <- function(n, df1, df2) .Internal(rf(n, df1, df2), "S_rfuns", T, 5)

dlnorm <- function(x, meanlog = 0, sdlog = 1) .Internal(dlnorm(x, meanlog, sdlog), "S_dfuns", T, 7)
plnorm <- function(q, meanlog = 0, sdlog = 1) .Internal(plnorm(q, meanlog, sdlog), "S_pfuns", T, 7)
qlnorm <- function(p, meanlog = 0, sdlog = 1) .Internal(qlnorm(p, meanlog, sdlog), "S_qfuns", T, 7)
rlnorm <- function(n, meanlog = 0, sdlog = 1) .Internal(rlnorm(n, meanlog, sdlog), "S_rfuns", T, 7)

dlogis <- function(x, location = 0, scale = 1) .Internal(dlogis(x, location, scale), "S_dfuns", T, 8)
plogis <- function(q, location = 0, scale = 1) .Internal(plogis(q, location, scale), "S_pfuns", T, 8)
qlogis <- function(p, location = 0, scale = 1) .Internal(qlogis(p, location, scale), "S_qfuns", T, 8)
rlogis <- function(n, location = 0, scale = 1) .Internal(rlogis(n, location, scale), "S_rfuns", T, 8)

dnorm <- function(x, mean = 0, sd = 1) .Internal(dnorm(x, mean, sd), "S_dfuns", T, 9)
pnorm <- function(q, mean = 0, sd = 1) .Internal(pnorm(q, mean, sd), "S_pfuns", T, 9)
qnorm <- function(p, mean = 0, sd = 1) .Internal(qnorm(p, mean, sd), "S_qfuns", T, 9)
rnorm <- function(n, mean = 0, sd = 1) .Internal(rnorm(n, mean, sd), "S_rfuns", T, 9)

dt <- function(x, df) .Internal(dt(x, df), "S_dfuns", T, 11)
pt <- function(q, df) .Internal(pt(q, df), "S_pfuns", T, 11)
qt <- function(p, df) .Internal(qt(p, df), "S_qfuns", T, 11)
rt <- function(n, df) .Internal(rt(n, df), "S_rfuns", T, 11)

dunif <- function(x, min = 0, max = 1) .Internal(dunif(x, min, max), "S_dfuns", T, 12)
punif <- function(q, min = 0, max = 1) .Internal(punif(q, min, max), "S_pfuns", T, 12)
qunif <- function(p, min = 0, max = 1) .Internal(qunif(p, min, max), "S_qfuns", T, 12)
runif <- function(n, min = 0, max = 1) .Internal(runif(n, min, max), "S_rfuns", T, 12)

dpois <- function(x, lambda) .Internal(dpois(x, lambda), "S_dfuns", T, 13)
ppois <- function(q, lambda) .Internal(ppois(q, lambda), "S_pfuns", T, 13)
qpois <- function(p, lambda) .Internal(qpois(p, lambda), "S_qfuns", T, 13)
rpois <- function(n, lambda) .Internal(rpois(n, lambda), "S_rfuns", T, 13)

dbinom <- function(x, size, prob) .Internal(dbinom(x, size, prob), "S_dfuns", T, 14)
pbinom <- function(q, size, prob) .Internal(pbinom(q, size, prob), "S_pfuns", T, 14)
qbinom <- function(p, size, prob) .Internal(qbinom(p, size, prob), "S_qfuns", T, 14)
rbinom <- function(n, size, prob) .Internal(rbinom(n, size, prob), "S_rfuns", T, 14)

dgeom <- function(x, prob) .Internal(dgeom(x, prob), "S_dfuns", T, 15)
pgeom <- function(q, prob) .Internal(pgeom(q, prob), "S_pfuns", T, 15)
qgeom <- function(p, prob) .Internal(qgeom(p, prob), "S_qfuns", T, 15)
rgeom <- function(n, prob) .Internal(rgeom(n, prob), "S_rfuns", T, 15)

dnbinom <- function(x, size, prob) .Internal(dnbinom(x, size, prob), "S_dfuns", T, 16)
pnbinom <- function(q, size, prob) .Internal(pnbinom(q, size, prob), "S_pfuns", T, 16)
qnbinom <- function(p, size, prob) .Internal(qnbinom(p, size, prob), "S_qfuns", T, 16)
rnbinom <- function(n, size, prob) .Internal(rnbinom(n, size, prob), "S_rfuns", T, 16)

dweibull <- function(x, shape, scale = 1) .Internal(dweibull(x, shape, scale), "S_dfuns", T, 17)
pweibull <- function(q, shape, scale = 1) .Internal(pweibull(q, shape, scale), "S_pfuns", T, 17)
qweibull <- function(p, shape, scale = 1) .Internal(qweibull(p, shape, scale), "S_qfuns", T, 17)
rweibull <- function(n, shape, scale = 1) .Internal(rweibull(n, shape, scale), "S_rfuns", T, 17)

# Stable variates of index in (0, 2] and skewness in [-1, 1] (only variates:
# the stable distribution has no density, probability or quantile here).
rstab <- function(n, index, skewness = 0) .Internal(rstab(n, index, skewness), "S_rfuns", T, 10)

# The gamma distribution of a shape, with a rate (the scale's inverse).
dgamma <- function(x, shape, rate = 1)
{
	if(missing(rate)) .Internal(dgamma(x, shape), "S_dfuns", T, 6)
	else .Internal(dgamma(x * rate, shape), "S_dfuns", T, 6) * rate
}
pgamma <- function(q, shape, rate = 1)
{
	if(missing(rate)) .Internal(pgamma(q, shape), "S_pfuns", T, 6)
	else .Internal(pgamma(q * rate, shape), "S_pfuns", T, 6)
}
qgamma <- function(p, shape, rate = 1)
{
	if(missing(rate)) .Internal(qgamma(p, shape), "S_qfuns", T, 6)
	else .Internal(qgamma(p, shape), "S_qfuns", T, 6) / rate
}
rgamma <- function(n, shape, rate = 1)
{
	if(missing(rate)) .Internal(rgamma(n, shape), "S_rfuns", T, 6)
	else .Internal(rgamma(n, shape), "S_rfuns", T, 6) / rate
}

# size values drawn from x (from 1:x when x is one number of at least 1),
# with or without replacement, uniformly or with the weights prob.  One
# number must be finite and whole, and at most 2^53, past which not every
# whole number has a double of its own.
sample <- function(x, size, replace = F, prob = NULL)
{
	if(length(x) == 1 && is.numeric(x) && (is.na(x) || x >= 1)) {
		if(is.na(x) || x == Inf)
			stop(paste("x must be a finite number of values to draw from, not",
				if(is.nan(x)) "NaN" else format(x)))
		if(x != floor(x))
			stop(paste("x must be a whole number of values to draw from, not", format(x)))
		if(x > 2^53) stop("x is too large: sample draws from 1:x for x up to 2^53")
		n <- x
		x <- NULL
	}
	else n <- length(x)
	if(missing(size)) size <- n
	.check.length(as.double(size), "the sample", "integer")
	w <- n
	# Weights the draws cannot use are errors here: a negative one made the
	# draws without replacement redraw for ever.
	if(!is.null(prob)) {
		if(!any(mode(prob) == c("numeric", "logical"))) stop("prob must be numeric")
		if(length(prob) != n)
			stop(paste("prob has ", length(prob), " weights for ", n, " categories", sep = ""))
		if(any(is.na(prob))) stop("prob has missing values")
		if(any(abs(prob) == Inf)) stop("prob has infinite weights")
		if(any(prob < 0)) stop("prob has negative weights")
		top <- max(prob)
		if(top == 0) stop("prob has no positive weight")
		# Scaled first, so that huge weights do not add up to Inf.
		w <- prob / top
		w <- w / sum(w)
	}
	i <- .Internal(sample(size, w, replace), "S_sample", T, 0)
	if(is.null(x)) i else x[i]
}

# Noncentral beta (shape1 a, shape2 b) and chi-square (a degrees of freedom,
# b NULL) distribution functions of noncentrality ncp: Poisson mixtures of
# mean ncp/2 of the central ones, summed from the Poisson mode outward to a
# truncation error below 1e-15.  Missing values give NA; a negative ncp, or a
# parameter the central distribution refuses, NaN (the caller warns).
.noncentral <- function(routine, q, a, b, ncp)
{
	n <- max(length(q), length(a), length(b), length(ncp))
	if(n == 0) return(numeric(0))
	q <- rep(as.double(q), length = n)
	a <- rep(as.double(a), length = n)
	b <- if(is.null(b)) NULL else rep(as.double(b), length = n)
	ncp <- rep(as.double(ncp), length = n)
	value <- rep(NA, n)
	ok <- !is.na(q) & !is.na(a) & !is.na(ncp)
	if(!is.null(b)) ok <- ok & !is.na(b)
	bad <- ok & (ncp < 0 | a <= 0 | (if(is.null(b)) F else b <= 0))
	if(any(bad)) {
		value[bad] <- NaN
		ok <- ok & !bad
	}
	if(!any(ok)) return(as.double(value))
	x <- q[ok]
	lam <- ncp[ok] / 2
	k0 <- floor(lam)
	w0 <- rep(1, length(lam))
	pos <- lam > 0
	w0[pos] <- dpois(k0[pos], lam[pos])
	a <- a[ok]
	if(is.null(b)) {
		d <- a + 2 * k0
		I0 <- pchisq(x, d)
		g0 <- ifelse(x > 0, 2 * dchisq(x, d), 0)
		value[ok] <- .C(routine, as.integer(k0), as.double(I0), as.double(g0), as.double(w0),
			as.double(x), as.double(lam), 1e-15, p = double(length(x)),
			as.integer(length(x)), as.double(a))$p
	}
	else {
		b <- b[ok]
		inside <- x > 0 & x < 1
		I0 <- pbeta(x, a + k0, b)
		g0 <- ifelse(inside, x * (1 - x) / (a + k0) * dbeta(x, a + k0, b), 0)
		value[ok] <- .C(routine, as.integer(k0), as.double(I0), as.double(g0), as.double(w0),
			as.double(x), as.double(lam), 1e-15, p = double(length(x)),
			as.integer(length(x)), as.double(a), as.double(b))$p
	}
	as.double(value)
}

# The upper tail P(X > q) of the chi-square distribution, computed as that
# tail: the p-values of the tests and tables, which .pchisq.upper(q, df)
# would round to 0 (or to a few digits) below 1e-16.
.pchisq.upper <- function(q, df)
{
	n <- max(length(q), length(df))
	if(n == 0) return(numeric(0))
	.C("s_chisq_upper_tail", as.integer(n), as.double(rep(q, length = n)), as.double(rep(df, length = n)),
		p = double(n), NAOK = T)$p
}
