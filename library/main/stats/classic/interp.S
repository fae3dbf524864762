# Interpolation of values z given at scattered points (x, y) onto a grid
# (Akima's method): linear over the triangles of the points with ncp = 0,
# otherwise smooth quintic pieces using ncp neighbours per point for the
# derivative estimates.  Outside the points' convex hull the grid holds NA
# unless extrap = T (and ncp > 0).  duplicate says what to do with
# repeated points: "error", "strip" (drop them all), "mean", "median", or
# "user" (combine their values by dupfun).  The value is list(x, y, z) for
# contour, persp and image, z[i, j] belonging to (x[i], y[j]).

interp <- function(x, y, z, xo = seq(min(x), max(x), length = 40), yo = seq(min(y), max(y), length = 40),
	ncp = 0, extrap = F, duplicate = "error", dupfun = NULL)
{
	if(mode(x) != "numeric" || mode(y) != "numeric" || mode(z) != "numeric") stop("x, y and z must be numeric")
	x <- as.double(x)
	y <- as.double(y)
	z <- as.double(z)
	n <- length(x)
	if(length(y) != n || length(z) != n) stop("x, y and z must have the same length")
	if(any(is.na(x)) || any(is.na(y)) || any(is.na(z))) stop("missing values not allowed in x, y or z")
	if(any(abs(c(x, y, z)) == Inf)) stop("infinite values not allowed in x, y or z")
	if(mode(xo) != "numeric" || mode(yo) != "numeric" || !length(xo) || !length(yo) ||
		any(is.na(xo)) || any(is.na(yo))) stop("xo and yo must be numbers without missing values")
	if(any(diff(xo) < 0) || any(diff(yo) < 0)) stop("xo and yo must be increasing")
	if(!is.numeric(ncp) || length(ncp) != 1 || is.na(ncp) || ncp != round(ncp)) stop("ncp must be a whole number")
	if(!is.logical(extrap) || length(extrap) != 1 || is.na(extrap)) stop("extrap must be T or F")
	how <- pmatch(duplicate, c("error", "strip", "mean", "median", "user"))
	if(is.na(how)) stop("duplicate must be \"error\", \"strip\", \"mean\", \"median\" or \"user\"")
	key <- paste(format(x, digits = 15), format(y, digits = 15))
	repeated <- duplicated(key)
	if(any(repeated)) {
		if(how == 1) stop("duplicate data points: give duplicate = \"strip\", \"mean\", \"median\" or \"user\"")
		if(how == 5 && !is.function(dupfun)) stop("duplicate = \"user\" needs a function dupfun")
		many <- key %in% key[repeated]
		once <- !many
		groups <- unique(key[many])
		first <- match(groups, key)
		if(how == 2) {
			x <- x[once]
			y <- y[once]
			z <- z[once]
		}
		else {
			f <- switch(how - 2, mean, median, dupfun)
			combined <- numeric(length(groups))
			for(i in seq(along = groups)) combined[i] <- f(z[key == groups[i]])
			x <- c(x[once], x[first])
			y <- c(y[once], y[first])
			z <- c(z[once], combined)
		}
		n <- length(x)
	}
	if(n < 4) stop("interp needs at least 4 distinct data points")
	if(ncp != 0 && (ncp < 2 || ncp > min(25, n - 1)))
		stop(paste("ncp must be 0 or lie between 2 and", min(25, n - 1)))
	nx <- length(xo)
	ny <- length(yo)
	r <- .Fortran("idsfft", as.integer(1), as.integer(ncp), as.integer(n), as.single(x), as.single(y),
		as.single(z), as.integer(nx), as.integer(ny), as.single(xo), as.single(yo), zi = single(nx * ny),
		integer((31 + ncp) * n + nx * ny), single(8 * n), as.logical(!extrap), NAOK = T)
	list(x = as.double(xo), y = as.double(yo), z = matrix(as.double(r$zi), nx, ny))
}
