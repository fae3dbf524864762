# Tests on counts: binom.test (exact), prop.test (chi-square on
# proportions), mcnemar.test (paired tables) and mantelhaen.test (tables
# stratified in layers).  Each returns an "htest".

# The exact binomial test of x successes in n trials (or x the successes and
# failures), with the Clopper-Pearson interval.  The two-sided p-value adds
# the outcomes no more likely than the one observed.
binom.test <- function(x, n, p = 0.5, alternative = "two.sided", conf.level = 0.95)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	data.name <- .data.name(substitute(x), if(!missing(n)) substitute(n))
	if(length(x) == 2) {
		n <- sum(x)
		x <- x[1]
	}
	else if(length(x) != 1) stop("x must be a count, or the counts of successes and failures")
	else if(missing(n)) stop("n is needed when x is a single count")
	if(is.na(x) || is.na(n) || x < 0 || n < 1 || x > n || x != floor(x) || n != floor(n))
		stop("x and n must be whole numbers with 0 <= x <= n and n >= 1")
	if(length(p) != 1 || is.na(p) || p < 0 || p > 1) stop("p must be a single number between 0 and 1")
	.check.level(conf.level)
	lower <- pbinom(x, n, p)
	# P(X >= x) by its beta form: 1 - pbinom() loses a small upper tail.
	upper <- if(x < 1) 1 else pbeta(p, x, n - x + 1)
	pv <- switch(alternative,
		less = lower,
		greater = upper,
		two.sided = {
			d <- dbinom(0:n, n, p)
			# Equal probabilities differ by rounding alone.
			min(1, sum(d[d <= d[x + 1] * (1 + 1e-7)]))
		})
	a <- if(alternative == "two.sided") (1 - conf.level) / 2 else 1 - conf.level
	lo <- if(x == 0) 0 else qbeta(a, x, n - x + 1)
	hi <- if(x == n) 1 else qbeta(1 - a, x + 1, n - x)
	ci <- switch(alternative, less = c(0, hi), greater = c(lo, 1), two.sided = c(lo, hi))
	.htest(c("number of successes" = x), c("number of trials" = n), max(0, min(1, pv)),
		alternative, "Exact binomial test", data.name, c("probability of success" = p),
		.conf.int(ci, conf.level), c("probability of success" = x / n))
}

# Tests of proportions x / n (or x a matrix of successes and failures): one
# sample against p, with the Wilson interval; k samples equal (or equal to
# the given p), with the interval of the difference when k is 2.  Yates'
# correction, when correct is T, applies to one or two samples.
prop.test <- function(x, n, p = NULL, alternative = "two.sided", conf.level = 0.95, correct = T)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	data.name <- .data.name(substitute(x), if(!missing(n)) substitute(n))
	if(length(dim(x)) == 2) {
		if(ncol(x) != 2) stop("x must have two columns, the successes and the failures")
		n <- x[, 1] + x[, 2]
		x <- x[, 1]
	}
	else if(missing(n)) stop("n is needed when x is not a matrix")
	if(length(x) != length(n)) stop("x and n must have the same length")
	keep <- !is.na(x) & !is.na(n)
	x <- x[keep]
	n <- n[keep]
	k <- length(x)
	if(k < 1) stop("not enough groups")
	if(any(n < 1) || any(x < 0) || any(x > n)) stop("all x must be between 0 and n, and n positive")
	if(!is.null(p)) {
		if(length(p) != length(keep)) stop("p must have one value for each group")
		p <- p[keep]
		if(any(is.na(p)) || any(p <= 0) || any(p >= 1)) stop("p must be strictly between 0 and 1")
	}
	if(k > 2 || (k == 2 && !is.null(p))) alternative <- "two.sided"
	.check.level(conf.level)
	estimate <- x / n
	yates <- if(correct && k <= 2) 0.5 else 0
	z <- qnorm(if(alternative == "two.sided") (1 + conf.level) / 2 else conf.level)
	ci <- NULL
	if(k == 1) {
		if(is.null(p)) p <- 0.5
		yates <- min(yates, abs(x - n * p))
		# Wilson's score interval, its ends moved out by the correction.
		w <- z^2 / (2 * n)
		e <- estimate + c(-1, 1) * yates / n
		ends <- (e + w + c(-1, 1) * z * sqrt(pmax(0, e * (1 - e)) / n + w / (2 * n))) / (1 + 2 * w)
		low <- if(e[1] <= 0) 0 else ends[1]
		up <- if(e[2] >= 1) 1 else ends[2]
		ci <- switch(alternative,
			less = c(0, min(up, 1)),
			greater = c(max(low, 0), 1),
			two.sided = c(max(low, 0), min(up, 1)))
		names(estimate) <- "p"
	}
	else {
		if(k == 2 && is.null(p)) {
			delta <- estimate[1] - estimate[2]
			yates <- min(yates, abs(delta) / sum(1 / n))
			width <- z * sqrt(sum(estimate * (1 - estimate) / n)) + yates * sum(1 / n)
			ci <- switch(alternative,
				less = c(-1, min(delta + width, 1)),
				greater = c(max(delta - width, -1), 1),
				two.sided = c(max(delta - width, -1), min(delta + width, 1)))
		}
		names(estimate) <- paste("prop", 1:k)
	}
	table <- cbind(x, n - x)
	if(is.null(p)) {
		pooled <- sum(x) / sum(n)
		e <- cbind(n * pooled, n * (1 - pooled))
		df <- k - 1
	}
	else {
		e <- cbind(n * p, n * (1 - p))
		df <- k
	}
	if(any(e == 0)) stop("expected counts must be positive: all successes or all failures")
	statistic <- sum((abs(table - e) - yates)^2 / e)
	if(alternative == "two.sided") pv <- .chisq.upper(statistic, df)
	else {
		s <- sign(if(k == 1) estimate - p else estimate[1] - estimate[2]) * sqrt(statistic)
		pv <- if(alternative == "less") pnorm(s) else pnorm(-s)
	}
	method <- paste(if(k == 1) "1-sample proportions test" else paste(k, "-sample test for ",
		if(is.null(p)) "equality of" else "given", " proportions", sep = ""),
		if(yates > 0) "with" else "without", "continuity correction")
	null.value <- NULL
	if(!is.null(p) && k == 1) null.value <- c(p = p)
	.htest(c("X-squared" = statistic), c(df = df), pv, alternative, method, data.name,
		null.value, if(!is.null(ci)) .conf.int(ci, conf.level), estimate)
}

# McNemar's test of symmetry in a square table of paired classifications
# (x a matrix, or two factors); the 2 x 2 case has the continuity
# correction when correct is T.
mcnemar.test <- function(x, y = NULL, correct = T)
{
	data.name <- .data.name(substitute(x), if(!is.null(y)) substitute(y))
	if(length(dim(x)) != 2) {
		if(is.null(y)) stop("x must be a matrix, or x and y factors")
		if(length(x) != length(y)) stop("x and y must have the same length")
		keep <- !is.na(x) & !is.na(y)
		# Factors by their labels, so that both share one set of levels.
		if(is.factor(x)) x <- levels(x)[x]
		if(is.factor(y)) y <- levels(y)[y]
		levels <- sort(unique(c(x[keep], y[keep])))
		x <- table(factor(x[keep], levels = levels), factor(y[keep], levels = levels))
	}
	r <- nrow(x)
	if(r < 2 || ncol(x) != r) stop("x must be a square table with at least 2 rows")
	if(any(is.na(x)) || any(x < 0)) stop("all entries of x must be nonnegative and finite")
	# In doubles: squares of integer counts would overflow.
	upper <- as.double(x[row(x) < col(x)])
	lower <- as.double(t(x)[row(x) < col(x)])
	off <- upper + lower
	if(all(off == 0)) stop("no discordant pairs: all counts off the diagonal are 0")
	method <- "McNemar's chi-square test"
	if(correct && r == 2) {
		statistic <- (abs(upper - lower) - 1)^2 / off
		method <- "McNemar's chi-square test with continuity correction"
	}
	else {
		use <- off > 0
		statistic <- sum((upper[use] - lower[use])^2 / off[use])
	}
	df <- r * (r - 1) / 2
	.htest(c("McNemar's chi-squared" = statistic), c(df = df), .chisq.upper(statistic, df), NULL,
		method, data.name)
}

# The Cochran-Mantel-Haenszel test of no association between rows and
# columns within any layer: x a 3-way table (or three factors x, y, z, the
# layer being z).  For 2 x 2 x K tables it is the Mantel-Haenszel chi-square
# with the continuity correction when correct is T, and the common odds
# ratio its estimate; for larger tables the generalized statistic.
mantelhaen.test <- function(x, y = NULL, z = NULL, correct = T)
{
	data.name <- .data.name(substitute(x), if(!is.null(y)) substitute(y),
		if(!is.null(z)) substitute(z))
	if(length(dim(x)) != 3) {
		if(is.null(y) || is.null(z)) stop("x must be a 3-way table, or x, y and z factors")
		if(length(x) != length(y) || length(x) != length(z))
			stop("x, y and z must have the same length")
		keep <- !is.na(x) & !is.na(y) & !is.na(z)
		x <- table(x[keep], y[keep], z[keep])
	}
	d <- dim(x)
	if(any(d < 2)) stop("each dimension of the table must be at least 2")
	if(any(is.na(x)) || any(x < 0)) stop("all entries of x must be nonnegative and finite")
	I <- d[1]
	J <- d[2]
	diff <- 0
	v <- 0
	num <- 0
	den <- 0
	for(k in 1:d[3]) {
		# In doubles: products of integer margins would overflow.
		tab <- matrix(as.double(x[, , k]), I, J)
		total <- sum(tab)
		# A layer of fewer than two counts carries no information.
		if(total < 2) next
		rs <- apply(tab, 1, sum)
		cs <- apply(tab, 2, sum)
		if(I == 2 && J == 2) {
			diff <- diff + tab[1, 1] - rs[1] * cs[1] / total
			v <- v + rs[1] * rs[2] * cs[1] * cs[2] / (total^2 * (total - 1))
			num <- num + tab[1, 1] * tab[2, 2] / total
			den <- den + tab[1, 2] * tab[2, 1] / total
		}
		else {
			a <- total * diag(rs[-I], I - 1) - outer(rs[-I], rs[-I])
			b <- total * diag(cs[-J], J - 1) - outer(cs[-J], cs[-J])
			# Cells in column order, rows varying fastest: the covariance of
			# cells (i, j) and (i2, j2) is a[i, i2] b[j, j2] / (total^2 (total - 1)).
			cov <- matrix(0, (I - 1) * (J - 1), (I - 1) * (J - 1))
			for(j in 1:(J - 1)) for(j2 in 1:(J - 1))
				cov[(j - 1) * (I - 1) + 1:(I - 1), (j2 - 1) * (I - 1) + 1:(I - 1)] <- a * b[j, j2]
			diff <- diff + as.vector(tab[-I, -J, drop = F] - outer(rs[-I], cs[-J]) / total)
			v <- v + cov / (total^2 * (total - 1))
		}
	}
	if(I == 2 && J == 2) {
		if(v == 0) stop("the statistic is undefined: no layer has variance")
		yates <- if(correct) min(0.5, abs(diff)) else 0
		statistic <- (abs(diff) - yates)^2 / v
		df <- 1
		method <- paste("Mantel-Haenszel chi-square test", if(yates > 0) "with" else "without",
			"continuity correction")
		.htest(c("Mantel-Haenszel X-squared" = statistic), c(df = df),
			.chisq.upper(statistic, df), NULL, method, data.name, NULL, NULL,
			c("common odds ratio" = num / den))
	}
	else {
		statistic <- sum(diff * solve(v, diff))
		df <- (I - 1) * (J - 1)
		.htest(c("Cochran-Mantel-Haenszel M^2" = statistic), c(df = df),
			.chisq.upper(statistic, df), NULL, "Cochran-Mantel-Haenszel test", data.name)
	}
}
