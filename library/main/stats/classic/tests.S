# Classic tests of hypotheses and the "htest" objects they return: the
# statistic, its parameters, the p-value, the alternative, the method and
# the name of the data, printed as a short report.

print.htest <- function(x, ...)
{
	cat("\n\t", x$method, "\n\n", sep = "")
	cat("data: ", x$data.name, "\n")
	out <- character(0)
	if(length(x$statistic))
		out <- c(out, paste(names(x$statistic), "=", format(signif(x$statistic, 5))))
	if(length(x$parameters))
		out <- c(out, paste(names(x$parameters), "=", format(signif(x$parameters, 5))))
	if(length(x$p.value))
		out <- c(out, paste("p-value =", format(signif(x$p.value, 4))))
	cat(paste(out, collapse = ", "), "\n")
	if(length(x$alternative)) {
		if(length(x$null.value)) {
			relation <- switch(x$alternative,
				two.sided = "not equal to",
				less = "less than",
				greater = "greater than")
			cat("alternative hypothesis: true", names(x$null.value), "is", relation,
				format(x$null.value), "\n")
		}
		else cat("alternative hypothesis:", x$alternative, "\n")
	}
	if(length(x$conf.int)) {
		cat(format(100 * attr(x$conf.int, "conf.level")), "percent confidence interval:\n")
		cat("", sapply(signif(x$conf.int, 6), format), "\n")
	}
	if(length(x$estimate)) {
		cat("sample estimates:\n")
		print(signif(x$estimate, 7))
	}
	cat("\n")
	invisible(x)
}

# conf.int (with its "conf.level" attribute) and estimate are components
# only for the tests that have them.
.htest <- function(statistic, parameters, p.value, alternative, method, data.name,
	null.value = NULL, conf.int = NULL, estimate = NULL)
{
	value <- list(statistic = statistic, parameters = parameters, p.value = p.value,
		null.value = null.value, alternative = alternative, method = method,
		data.name = data.name)
	if(!is.null(conf.int)) value$conf.int <- conf.int
	if(!is.null(estimate)) value$estimate <- estimate
	class(value) <- "htest"
	value
}

# The name of the data as the user wrote it: x, y and z are the unevaluated
# arguments (substitute()), y and z NULL when not given (a missing argument
# substitutes to its default expression, not NULL).
.data.name <- function(x, y = NULL, z = NULL)
{
	name <- paste(deparse(x), collapse = " ")
	if(!is.null(y)) name <- paste(name, "and", paste(deparse(y), collapse = " "))
	if(!is.null(z)) name <- paste(name, "and", paste(deparse(z), collapse = " "))
	name
}

# The error is raised in the caller's frame, so that it names the test.
.check.level <- function(conf.level)
	if(length(conf.level) != 1 || is.na(conf.level) || conf.level <= 0 || conf.level >= 1)
		eval(quote(stop("conf.level must be a single number between 0 and 1")),
			local = sys.parent())

# The data of a test must be numbers (or logical values; a table is one,
# whatever its class) and its null value mu a single number; errors are
# raised in the caller's frame, as above.
.check.numeric <- function(x, name)
	if(!is.null(x) && (is.factor(x) || !any(mode(x) == c("numeric", "logical"))))
		eval(call("stop", paste(name, "must be numeric")), local = sys.parent())

.check.mu <- function(mu)
	if(!is.numeric(mu) || length(mu) != 1 || is.na(mu))
		eval(quote(stop("mu must be a single number")), local = sys.parent())

# A confidence interval: its bounds with the level they hold at.
.conf.int <- function(bounds, conf.level)
{
	attr(bounds, "conf.level") <- conf.level
	bounds
}

# The confidence interval est -/+ se * q(level) of a pivotal statistic
# symmetric about 0, one sided or two, q the quantile function of its law
# and ... its parameters.
.pivot.interval <- function(est, se, alternative, conf.level, q, ...)
{
	.conf.int(switch(alternative,
		less = c(-Inf, est + se * q(conf.level, ...)),
		greater = c(est - se * q(conf.level, ...), Inf),
		two.sided = est + c(-1, 1) * se * q(1 - (1 - conf.level) / 2, ...)), conf.level)
}

# P(X > q) for X chi-square on df degrees of freedom; for 1 and 2 degrees
# by closed forms that keep the digits of a small tail.
.chisq.upper <- function(q, df)
	if(df == 1) 2 * pnorm(-sqrt(q)) else if(df == 2) exp(-q / 2) else .pchisq.upper(q, df)

# The p-value of a one-sided or two-sided test from the two tail
# probabilities P(T <= t) and P(T >= t).
.tails <- function(lower, upper, alternative)
	switch(alternative,
		less = lower,
		greater = upper,
		two.sided = min(1, 2 * min(lower, upper)))

# Wilcoxon's signed-rank test (one sample, or paired) and rank-sum test (two
# samples): exact below 50 observations per sample without ties, otherwise
# the normal approximation, continuity-corrected when correct is T.
wilcox.test <- function(x, y = NULL, alternative = "two.sided", mu = 0, paired = F,
	exact = T, correct = T)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	data.name <- .data.name(substitute(x), if(!is.null(y)) substitute(y))
	.check.numeric(x, "x")
	.check.numeric(y, "y")
	.check.mu(mu)
	x <- x[!is.na(x)]
	if(!is.null(y)) y <- y[!is.na(y)]
	if(is.null(y) || paired) {
		if(paired) {
			if(length(x) != length(y)) stop("x and y must have the same length when paired")
			d <- x - y - mu
		}
		else d <- x - mu
		d <- d[d != 0]
		n <- as.double(length(d))
		if(n < 1) stop("not enough nonzero differences")
		r <- rank(abs(d))
		V <- sum(r[d > 0])
		ties <- length(unique(r)) < n
		if(exact && n < 50 && !ties) {
			N <- n * (n + 1) / 2
			cdf <- .C("psignrank", as.integer(n), p = double(N + 1))$p
			lower <- cdf[V + 1]
			upper <- if(V < 1) 1 else 1 - cdf[V]
			method <- "Exact Wilcoxon signed-rank test"
		}
		else {
			tie <- table(r)
			sigma <- sqrt(n * (n + 1) * (2 * n + 1) / 24 - sum(tie^3 - tie) / 48)
			z <- V - n * (n + 1) / 4
			cc <- if(correct) 0.5 else 0
			lower <- pnorm((z + cc) / sigma)
			upper <- 1 - pnorm((z - cc) / sigma)
			method <- "Wilcoxon signed-rank test with normal approximation"
		}
		statistic <- c(V = V)
		null.value <- c(mu = mu)
	}
	else {
		m <- as.double(length(x))
		n <- as.double(length(y))
		if(m < 1 || n < 1) stop("not enough observations")
		r <- rank(c(x - mu, y))
		W <- sum(r[1:m]) - m * (m + 1) / 2
		ties <- length(unique(r)) < m + n
		if(exact && m < 50 && n < 50 && !ties) {
			kmin <- m * (m + 1) / 2
			counts <- .C("mw", as.integer(n), as.integer(m), counts = double(m * n + 1),
				as.integer(kmin), as.integer(kmin + m * n))$counts
			cdf <- cumsum(counts) / sum(counts)
			lower <- cdf[W + 1]
			upper <- if(W < 1) 1 else 1 - cdf[W]
			method <- "Exact Wilcoxon rank-sum test"
		}
		else {
			tie <- table(r)
			sigma <- sqrt(m * n / 12 * ((m + n + 1) - sum(tie^3 - tie) / ((m + n) * (m + n - 1))))
			z <- W - m * n / 2
			cc <- if(correct) 0.5 else 0
			lower <- pnorm((z + cc) / sigma)
			upper <- 1 - pnorm((z - cc) / sigma)
			method <- "Wilcoxon rank-sum test with normal approximation"
		}
		statistic <- c(W = W)
		null.value <- c("mu" = mu)
	}
	.htest(statistic, NULL, .tails(lower, upper, alternative), alternative, method,
		data.name, null.value)
}

# Kolmogorov-Smirnov goodness of fit: of a sample to a distribution (y the
# name of its probability function, with its parameters in ...) or of two
# samples to each other.  The two-sided one-sample test is exact up to 140
# observations, the two-sample one while the product of the sizes is below
# 10000; beyond those the limiting distribution gives the p-value.
ks.test <- function(x, y, ..., alternative = "two.sided", exact = T)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	data.name <- paste(deparse(substitute(x)), collapse = " ")
	.check.numeric(x, "x")
	x <- x[!is.na(x)]
	n <- length(x)
	if(n < 1) stop("not enough observations")
	if(!is.numeric(y) && !(is.character(y) && length(y) == 1 && !is.na(y) && exists(y) &&
		is.function(get(y))))
		stop("y must be numeric, or the name of a distribution function such as \"pnorm\"")
	if(is.numeric(y)) {
		data.name <- paste(data.name, "and", paste(deparse(substitute(y)), collapse = " "))
		y <- y[!is.na(y)]
		m <- as.double(length(y))
		if(m < 1) stop("not enough observations in y")
		all <- c(x, y)
		o <- sort.list(all)
		steps <- cumsum(ifelse(o <= n, 1 / n, -1 / m))
		last <- c(diff(sort(all)) != 0, T)
		steps <- steps[last]
		D <- switch(alternative, two.sided = max(abs(steps)), greater = max(steps),
			less = -min(steps))
		if(exact && alternative == "two.sided" && m * n < 10000) {
			p <- 1 - .Fortran("ks2exact", as.integer(n), as.integer(m),
				as.double(D - 1 / (m * n)), double(m + 1), p = double(1))$p
			method <- "Two-sample Kolmogorov-Smirnov test (exact)"
		}
		else {
			z <- sqrt(m * n / (m + n)) * D
			p <- if(alternative == "two.sided") .C("S_smirnov", as.double(z), p = double(1))$p
				else exp(-2 * z^2)
			method <- "Two-sample Kolmogorov-Smirnov test"
		}
	}
	else {
		cdfx <- get(y)(sort(x), ...)
		i <- 1:n
		Dplus <- max(i / n - cdfx)
		Dminus <- max(cdfx - (i - 1) / n)
		D <- switch(alternative, two.sided = max(Dplus, Dminus), greater = Dplus,
			less = Dminus)
		if(alternative != "two.sided") {
			p <- .C("S_birnTing", as.integer(n), as.double(D), p = double(1))$p
			method <- "One-sample Kolmogorov-Smirnov test (exact one-sided)"
		}
		else if(exact && n <= 140) {
			p <- 1 - .Fortran("spomeranz", as.integer(n), as.double(D), p = double(1))$p
			method <- "One-sample Kolmogorov-Smirnov test (exact)"
		}
		else {
			p <- .C("S_smirnov", as.double(sqrt(n) * D), p = double(1))$p
			method <- "One-sample Kolmogorov-Smirnov test"
		}
		data.name <- paste(data.name, "against", y)
	}
	.htest(c(D = D), NULL, max(0, min(1, p)), alternative, method, data.name)
}

# Fisher's exact test of independence in an r x c table (x a matrix, or two
# factors x and y), by the network algorithm; hybrid approximates subtables
# that meet Cochran's conditions by chi-square.  hash and entries size the
# network's work tables.
fisher.test <- function(x, y = NULL, hybrid = F, hash = 10007, entries = 200000)
{
	data.name <- .data.name(substitute(x), if(!is.null(y)) substitute(y))
	if(length(dim(x)) != 2) {
		if(is.null(y)) stop("x must be a matrix, or x and y factors")
		x <- table(x, y)
	}
	d <- dim(x)
	if(any(is.na(x)) || any(x < 0) || any(x != floor(x)))
		stop("all entries of x must be nonnegative whole numbers")
	if(d[1] > 10 || d[2] > 10 || sum(x) > 200)
		stop("table too large for the exact test: at most 10 rows, 10 columns and a total of 200")
	z <- .Fortran("dfishexact", as.integer(x), as.integer(d[1]), as.integer(d[2]),
		p = double(1), as.integer(0), as.integer(hash), as.integer(entries),
		as.integer(hybrid), integer(2 * hash), integer(2 * hash), integer(2 * entries),
		integer(2 * entries), double(2 * entries), code = integer(1))
	code <- z$code
	if(code == -1) stop("too many rows for the network's node keys")
	if(code == -3) stop("path counts too large for the exact test; use the hybrid method")
	if(code > 0 && code < 10) stop("hash table too small for the exact test: increase hash")
	if(code >= 10) stop("table too large for the exact test; use the hybrid method or more entries")
	method <- if(hybrid) "Fisher's exact test (hybrid)" else "Fisher's exact test"
	.htest(NULL, NULL, max(0, min(1, z$p)), "two.sided", method, data.name)
}

# The Shapiro-Wilk test of normality (3 to 5000 observations).
shapiro.test <- function(x)
{
	data.name <- paste(deparse(substitute(x)), collapse = " ")
	x <- sort(x[!is.na(x)])
	n <- length(x)
	if(n < 3 || n > 5000) stop("sample size must be between 3 and 5000")
	z <- .Fortran("vexalshapiro", as.double(x), as.integer(n), double(n %/% 2),
		as.integer(n %/% 2), w = as.double(0), pw = double(1), ifault = integer(1))
	if(z$ifault == 6) stop("all x values are identical")
	.htest(c(W = z$w), NULL, max(0, min(1, z$pw)), NULL, "Shapiro-Wilk normality test", data.name)
}

# Pearson's chi-square test: of independence in a table (x a matrix, or two
# factors), with Yates' continuity correction for 2 x 2 tables when correct
# is T; or of goodness of fit of the counts x to the probabilities p.
chisq.test <- function(x, y = NULL, correct = T, p = NULL)
{
	data.name <- .data.name(substitute(x), if(!is.null(y)) substitute(y))
	if(length(dim(x)) != 2 && !is.null(y)) x <- table(x, y)
	.check.numeric(x, "x")
	if(any(is.na(x)) || any(x < 0)) stop("all entries of x must be nonnegative and finite")
	if(length(dim(x)) == 2 && all(dim(x) > 1)) {
		n <- sum(x)
		# In doubles: products of integer margins would overflow.
		e <- outer(as.double(apply(x, 1, sum)), as.double(apply(x, 2, sum))) / n
		d <- abs(x - e)
		method <- "Pearson's chi-square test"
		if(correct && all(dim(x) == 2)) {
			d <- pmax(0, d - 0.5)
			method <- "Pearson's chi-square test with Yates' continuity correction"
		}
		df <- (dim(x)[1] - 1) * (dim(x)[2] - 1)
	}
	else {
		x <- as.vector(x)
		if(is.null(p)) p <- rep(1 / length(x), length(x))
		if(length(p) != length(x) || any(p < 0) || abs(sum(p) - 1) > 1e-7)
			stop("p must be probabilities of the same length as x")
		e <- sum(x) * p
		d <- abs(x - e)
		df <- length(x) - 1
		method <- "Chi-square test for given probabilities"
	}
	if(any(e == 0)) stop("expected counts must be positive")
	statistic <- sum(d^2 / e)
	.htest(c("X-squared" = statistic), c(df = df), .pchisq.upper(statistic, df), NULL, method,
		data.name)
}
