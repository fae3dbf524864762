# Canonical discriminant coordinates: the combinations of the columns of x
# that separate the groups best relative to the variation within them.
# k gives the groups: a vector of one group code per row (a factor or
# category, or numbers), or the group sizes when x's rows come grouped
# (sum(k) == nrow(x)).  The coefficients are scaled to unit pooled
# within-group variance; cor are the canonical correlations, whose
# squares are the between-group shares of the sum of squares.

discr <- function(x, k)
{
	if(is.data.frame(x)) x <- as.matrix(x)
	if(!is.matrix(x)) x <- matrix(x, ncol = 1)
	if(mode(x) != "numeric") stop("x must be numeric")
	if(any(is.na(x))) stop("missing values not allowed in x")
	if(any(abs(x) == Inf)) stop("infinite values not allowed in x")
	n <- nrow(x)
	p <- ncol(x)
	if(missing(k)) stop("k, the groups, must be given")
	if(length(k) == n && !(is.numeric(k) && all(k == round(k)) && sum(k) == n && length(k) < n)) {
		if(any(is.na(k))) stop("missing values not allowed in k")
		codes <- if(is.factor(k)) as.integer(unclass(k)) else match(k, sort(unique(k)))
		labels <- if(is.factor(k)) levels(k) else as.character(sort(unique(k)))
		o <- order(codes)
		x <- x[o, , drop = F]
		counts <- as.integer(table(factor(codes, levels = seq(along = labels))))
	}
	else {
		if(mode(k) != "numeric" || any(is.na(k)) || any(k < 0) || any(k != round(k)) || sum(k) != n)
			stop("k must give a group for each row of x, or the group sizes adding up to nrow(x)")
		counts <- as.integer(k)
		labels <- names(k)
	}
	g <- length(counts)
	if(g < 2) stop("need at least 2 groups")
	if(n <= g) stop("need more observations than groups")
	z <- .Fortran("discr", as.single(x), as.integer(n), as.integer(p), counts, as.integer(g),
		v = single(g * g), coef = single(p * p), d = single(g))
	m <- min(p, g)
	coef <- matrix(as.double(z$coef), p, p)
	dimnames(coef) <- list(dimnames(x)[[2]], NULL)
	list(cor = as.double(z$d)[seq(m)], coef = coef, groups = matrix(as.double(z$v), g, g,
		dimnames = list(labels, NULL)))
}
