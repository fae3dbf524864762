# Rank tests of several samples, kruskal.test and friedman.test, and the
# exact null distributions of Kendall's and Spearman's rank correlations
# that cor.test uses for small samples without ties.

# P(X <= k) and P(X >= k) of a statistic X on 0, 1, 2, ... with the given
# counts of ways.
.count.tails <- function(counts, k)
{
	cdf <- cumsum(counts)
	cdf <- cdf / cdf[length(cdf)]
	c(cdf[k + 1], if(k < 1) 1 else 1 - cdf[k])
}

# The number of permutations of n items with 0, 1, ..., n(n - 1)/2
# inversions (equally, with that many concordant pairs).
.kendall.counts <- function(n)
{
	counts <- as.double(1)
	if(n > 1) for(i in 2:n) {
		# The i-th item inserted adds 0 to i - 1 inversions.
		total <- cumsum(c(counts, rep(0, i - 1)))
		counts <- total - c(rep(0, i), total)[1:length(total)]
	}
	counts
}

# The number of permutations of 1..n whose sum of squared differences from
# the identity is 0, 2, 4, ..., (n^3 - n)/3 (the sum is always even).  Rank i
# is placed at position 1, 2, ... in turn; the state is the set of ranks used
# so far (a bit mask), so the work grows as n 2^n.
.spearman.counts <- function(n)
{
	top <- (n^3 - n) / 3 + 1
	masks <- 2^n
	bits <- 2^(0:(n - 1))
	counts <- vector("list", masks)
	counts[[1]] <- c(as.double(1), rep(0, top - 1))
	for(m in 0:(masks - 2)) {
		from <- counts[[m + 1]]
		free <- which((m %/% bits) %% 2 == 0)
		k <- n - length(free) + 1
		for(j in free) {
			shift <- (k - j)^2
			add <- c(rep(0, shift), from[1:(top - shift)])
			to <- m + bits[j] + 1
			counts[[to]] <- if(is.null(counts[[to]])) add else counts[[to]] + add
		}
		counts[m + 1] <- list(NULL)
	}
	counts[[masks]][seq(1, top, by = 2)]
}

# The Kruskal-Wallis test that samples come from one distribution: x a
# vector with its groups g, or a list of samples.  Ties are corrected for.
kruskal.test <- function(x, g = NULL)
{
	data.name <- .data.name(substitute(x), if(!is.null(g)) substitute(g))
	if(is.list(x)) {
		if(length(x) < 2) stop("x must be a list of at least two samples")
		g <- rep(1:length(x), sapply(x, length))
		x <- unlist(x)
	}
	else {
		if(is.null(g)) stop("g is needed when x is not a list of samples")
		if(length(x) != length(g)) stop("x and g must have the same length")
	}
	keep <- !is.na(x) & !is.na(g)
	x <- x[keep]
	g <- match(g[keep], unique(g[keep]))
	n <- as.double(length(x))
	k <- length(unique(g))
	if(k < 2) stop("all observations are in the same group")
	ties <- table(x)
	if(length(ties) < 2) stop("all observations are identical")
	r <- rank(x)
	sums <- sapply(split(r, g), sum)
	sizes <- sapply(split(r, g), length)
	h <- (12 * sum(sums^2 / sizes) / (n * (n + 1)) - 3 * (n + 1)) /
		(1 - sum(ties^3 - ties) / (n^3 - n))
	.htest(c("Kruskal-Wallis chi-squared" = h), c(df = k - 1), .chisq.upper(h, k - 1), NULL,
		"Kruskal-Wallis rank sum test", data.name)
}

# Friedman's test of an unreplicated complete block design: y a matrix with
# the blocks in rows and the groups in columns, or vectors y, groups and
# blocks.  Blocks with NA are dropped; ties within blocks are corrected for.
friedman.test <- function(y, groups = NULL, blocks = NULL)
{
	data.name <- .data.name(substitute(y), if(!is.null(groups)) substitute(groups),
		if(!is.null(blocks)) substitute(blocks))
	if(length(dim(y)) != 2) {
		if(is.null(groups) || is.null(blocks)) stop("y must be a matrix, or groups and blocks given")
		if(length(groups) != length(y) || length(blocks) != length(y))
			stop("y, groups and blocks must have the same length")
		gi <- match(groups, unique(groups))
		bi <- match(blocks, unique(blocks))
		nb <- max(bi)
		if(any(table(gi, bi) != 1)) stop("not an unreplicated complete block design")
		m <- matrix(NA, nb, max(gi))
		m[(gi - 1) * nb + bi] <- y
		y <- m
	}
	y <- y[apply(is.na(y), 1, sum) == 0, , drop = F]
	n <- as.double(nrow(y))
	k <- as.double(ncol(y))
	if(n < 1 || k < 2) stop("not enough blocks or groups")
	r <- matrix(0, n, k)
	tied <- 0
	for(i in 1:n) {
		r[i, ] <- rank(y[i, ])
		t <- table(y[i, ])
		tied <- tied + sum(t^3 - t)
	}
	d <- n * k * (k + 1) - tied / (k - 1)
	if(d <= 0) stop("all observations within each block are identical")
	s <- 12 * sum((apply(r, 2, sum) - n * (k + 1) / 2)^2) / d
	.htest(c("Friedman chi-squared" = s), c(df = k - 1), .chisq.upper(s, k - 1), NULL,
		"Friedman rank sum test", data.name)
}
