# Tests of means, variances and correlation under normal theory: t.test,
# var.test and cor.test (whose rank methods, Kendall's and Spearman's, take
# their exact distributions from rank_tests.S).  Each returns an "htest".

# Student's t test: one sample, paired, or two samples (Welch's unequal
# variances unless var.equal is T).
t.test <- function(x, y = NULL, alternative = "two.sided", mu = 0, paired = F,
	var.equal = F, conf.level = 0.95)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	.check.level(conf.level)
	.check.numeric(x, "x")
	.check.numeric(y, "y")
	.check.mu(mu)
	data.name <- .data.name(substitute(x), if(!is.null(y)) substitute(y))
	if(paired) {
		if(is.null(y)) stop("y is needed for a paired test")
		if(length(x) != length(y)) stop("x and y must have the same length when paired")
		keep <- !is.na(x) & !is.na(y)
		x <- x[keep] - y[keep]
		y <- NULL
	}
	x <- as.double(x[!is.na(x)])
	nx <- length(x)
	mx <- mean(x)
	if(is.null(y)) {
		if(nx < 2) stop("not enough x observations")
		df <- nx - 1
		se <- sqrt(var(x) / nx)
		scale <- abs(mx)
		estimate <- mx
		names(estimate) <- if(paired) "mean of the differences" else "mean of x"
		null.value <- c(mean = mu)
		if(paired) names(null.value) <- "mean difference"
		method <- if(paired) "Paired t-test" else "One Sample t-test"
	}
	else {
		y <- as.double(y[!is.na(y)])
		ny <- length(y)
		least <- if(var.equal) 1 else 2
		if(nx < least) stop("not enough x observations")
		if(ny < least) stop("not enough y observations")
		if(nx + ny < 3) stop("not enough observations")
		my <- mean(y)
		vx <- if(nx > 1) var(x) else 0
		vy <- if(ny > 1) var(y) else 0
		if(var.equal) {
			df <- nx + ny - 2
			se <- sqrt(((nx - 1) * vx + (ny - 1) * vy) / df * (1 / nx + 1 / ny))
			method <- "Two Sample t-test"
		}
		else {
			sx <- vx / nx
			sy <- vy / ny
			se <- sqrt(sx + sy)
			df <- (sx + sy)^2 / (sx^2 / (nx - 1) + sy^2 / (ny - 1))
			method <- "Welch Two Sample t-test"
		}
		scale <- max(abs(mx), abs(my))
		estimate <- c("mean of x" = mx, "mean of y" = my)
		mx <- mx - my
		null.value <- c("difference in means" = mu)
	}
	# Rounding noise about a constant mean is not a standard error.
	if(!is.na(se) && se <= 10 * 2.220446e-16 * scale) stop("data are essentially constant")
	tstat <- (mx - mu) / se
	p <- .tails(pt(tstat, df), pt(-tstat, df), alternative)
	ci <- .pivot.interval(mx, se, alternative, conf.level, qt, df)
	.htest(c(t = tstat), c(df = df), p, alternative, method, data.name,
		null.value, ci, estimate)
}

# The F test that two normal samples have variances in the given ratio.
var.test <- function(x, y, ratio = 1, alternative = "two.sided", conf.level = 0.95)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	data.name <- .data.name(substitute(x), substitute(y))
	if(length(ratio) != 1 || is.na(ratio) || ratio <= 0) stop("ratio must be a single positive number")
	x <- as.double(x[!is.na(x)])
	y <- as.double(y[!is.na(y)])
	dfx <- length(x) - 1
	dfy <- length(y) - 1
	if(dfx < 1) stop("not enough x observations")
	if(dfy < 1) stop("not enough y observations")
	est <- var(x) / var(y)
	f <- est / ratio
	lower <- pf(f, dfx, dfy)
	p <- .tails(lower, 1 - lower, alternative)
	.check.level(conf.level)
	ci <- .conf.int(switch(alternative,
		less = c(0, est / qf(1 - conf.level, dfx, dfy)),
		greater = c(est / qf(conf.level, dfx, dfy), Inf),
		two.sided = est / qf(c(1 + conf.level, 1 - conf.level) / 2, dfx, dfy)), conf.level)
	.htest(c(F = f), c("num df" = dfx, "denom df" = dfy), p, alternative,
		"F test to compare two variances", data.name, c("ratio of variances" = ratio), ci,
		c("ratio of variances" = est))
}

# Correlation of paired samples: Pearson's r with the t test and Fisher's z
# interval; Kendall's tau and Spearman's rho exactly for small samples
# without ties (exact NULL: below 50 and 10 observations; exact = T takes
# Spearman's up to 12), by the normal approximation otherwise.
cor.test <- function(x, y, alternative = "two.sided", method = c("pearson", "kendall", "spearman"),
	exact = NULL, conf.level = 0.95)
{
	alternative <- match.arg(alternative, c("two.sided", "less", "greater"))
	method <- match.arg(method[1], c("pearson", "kendall", "spearman"))
	.check.level(conf.level)
	data.name <- .data.name(substitute(x), substitute(y))
	if(length(x) != length(y)) stop("x and y must have the same length")
	keep <- !is.na(x) & !is.na(y)
	x <- as.double(x[keep])
	y <- as.double(y[keep])
	# In double precision: n^3 overflows an integer from n = 1291 on.
	n <- as.double(length(x))
	if(method == "pearson") {
		if(n < 3) stop("not enough finite observations")
		r <- cor(x, y)
		df <- n - 2
		tstat <- sqrt(df) * r / sqrt(1 - r^2)
		p <- .tails(pt(tstat, df), pt(-tstat, df), alternative)
		ci <- NULL
		if(n > 3) {
			ci <- .pivot.interval(atanh(r), 1 / sqrt(n - 3), alternative, conf.level, qnorm)
			ci <- .conf.int(tanh(ci), conf.level)
		}
		return(.htest(c(t = tstat), c(df = df), p, alternative,
			"Pearson's product-moment correlation", data.name, c(correlation = 0), ci,
			c(cor = r)))
	}
	if(n < 2) stop("not enough finite observations")
	rx <- rank(x)
	ry <- rank(y)
	ties <- any(duplicated(rx)) || any(duplicated(ry))
	# The normal score z, when the approximation is used.
	z <- NULL
	if(method == "kendall") {
		npairs <- n * (n - 1) / 2
		# The score: concordant less discordant pairs, one row of pairs at a time.
		s <- 0
		for(i in 1:(n - 1)) {
			j <- (i + 1):n
			s <- s + sum(sign(x[i] - x[j]) * sign(y[i] - y[j]))
		}
		tx <- table(rx)
		ty <- table(ry)
		tau <- s / sqrt((npairs - sum(tx * (tx - 1)) / 2) * (npairs - sum(ty * (ty - 1)) / 2))
		if(is.null(exact)) exact <- n < 50
		if(exact && !ties) {
			# Without ties s = 2 T - npairs, T the concordant pairs.
			tc <- (s + npairs) / 2
			tails <- .count.tails(.kendall.counts(n), tc)
			lower <- tails[1]
			upper <- tails[2]
			statistic <- c(T = tc)
		}
		else {
			if(n < 3) stop("not enough finite observations")
			# Sums over the tie groups t of t (t - 1) (b t + a).
			v <- function(t, b, a) sum(t * (t - 1) * (b * t + a))
			sd <- sqrt((n * (n - 1) * (2 * n + 5) - v(tx, 2, 5) - v(ty, 2, 5)) / 18 +
				v(tx, 0, 1) * v(ty, 0, 1) / (2 * n * (n - 1)) +
				v(tx, 1, -2) * v(ty, 1, -2) / (9 * n * (n - 1) * (n - 2)))
			z <- s / sd
		}
		estimate <- c(tau = tau)
		null.value <- c(tau = 0)
		method <- "Kendall's rank correlation tau"
	}
	else {
		rho <- cor(rx, ry)
		if(is.null(exact)) exact <- n < 10
		if(exact && !ties) {
			if(n > 12) stop("the exact Spearman test is for at most 12 observations")
			# S = sum of squared rank differences; small S is positive correlation.
			s <- sum((rx - ry)^2)
			tails <- .count.tails(.spearman.counts(n), s / 2)
			upper <- tails[1]
			lower <- tails[2]
			statistic <- c(S = s)
		}
		else {
			if(n < 3) stop("not enough finite observations")
			z <- rho * sqrt(n - 1)
		}
		estimate <- c(rho = rho)
		null.value <- c(rho = 0)
		method <- "Spearman's rank correlation rho"
	}
	if(!is.null(z)) {
		lower <- pnorm(z)
		upper <- pnorm(-z)
		statistic <- c(z = z)
	}
	.htest(statistic, NULL, .tails(lower, upper, alternative), alternative, method, data.name,
		null.value, NULL, estimate)
}
