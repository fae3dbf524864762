# The agglomeration's search keeps each row's smallest cost and scans only
# rows that can reach the running minimum.  On a lattice with doubled
# points, full of equal costs, its merges and the draws it takes from
# .Random.seed must be those of a plain scan of every live pair, written
# out here from the tie rule: the first step visits rows upward, later
# searches downward, columns upward; an equal cost takes the pair on a
# draw of at most 0.5.
plain <- function(x, model) {
	n <- nrow(x)
	d <- matrix(0, n, n)
	for(i in 1:n) for(j in 1:n) d[i, j] <- sum((x[i, ] - x[j, ])^2) / 2
	live <- rep(T, n)
	size <- rep(1, n)
	take <- function(v, cmin) if(v < cmin) 1 else if(v == cmin && runif(1) <= 0.5) 1 else 0
	cmin <- 1e30
	bi <- 0
	for(i in 2:n) for(j in 1:(i - 1)) if(take(d[i, j], cmin)) { bi <- i; bj <- j; cmin <- d[i, j] }
	merge <- NULL
	for(s in 1:(n - 1)) {
		if(s > 1) {
			cmin <- 1e30
			for(i in n:2) if(live[i]) for(j in 1:(i - 1))
				if(live[j] && take(d[i, j], cmin)) { bi <- i; bj <- j; cmin <- d[i, j] }
		}
		merge <- c(merge, bj, bi)
		for(k in (1:n)[live]) if(k != bi && k != bj) {
			v <- if(model == "complete") max(d[k, bi], d[k, bj]) else min(d[k, bi], d[k, bj])
			d[k, bj] <- d[bj, k] <- v
		}
		live[bi] <- F
	}
	merge
}
g <- cbind(rep(0:4, 5), rep(0:4, rep(5, 5)))
g <- rbind(g, g[1:5, ])
for(m in c("single", "complete")) for(s in c(1, 2, 3)) {
	set.seed(s); a <- mclust(g, method = m); u <- runif(1)
	set.seed(s); b <- plain(g, m); v <- runif(1)
	b <- .Fortran("mtree", nrow(g), merge = as.integer(b), order = integer(nrow(g)), integer(nrow(g)))
	cat(m, s, all(a$merge == matrix(b$merge, ncol = 2, byrow = T)), all(a$order == b$order), u == v, "\n")
}
# The ties matter: another seed gives another tree.
set.seed(1); a <- mclust(g, method = "single")$merge
set.seed(2); b <- mclust(g, method = "single")$merge
any(a != b)
