# Regression-spline bases for model formulas: bs (B-splines of any degree)
# and ns (natural cubic splines), over the compiled basis rows.  Each basis
# carries the knots it was made with in its "predict.parameters", so that
# a fit's predictions on new data remake the same basis.

# The inner knots at the quantiles of x, n of them.
.basis.inner.knots <- function(x, n)
{
	if(n <= 0) return(double(0))
	as.double(quantile(x, seq(0, 1, length = n + 2)[-c(1, n + 2)]))
}

# The rows of the B-spline basis of the given order on knots at x (one
# matrix, a column per coefficient), or of its derivative deriv.
.basis.rows <- function(x, knots, order, deriv = 0)
{
	nx <- length(x)
	k <- length(knots) - order
	value <- matrix(0, nx, k)
	if(nx == 0) return(value)
	o <- order(x)
	z <- .C("spline_basis", as.double(knots), as.integer(length(knots)), as.integer(order), as.double(x[o]),
		as.integer(rep(deriv, nx)), as.integer(nx), basis = double(nx * order), offsets = integer(nx))
	b <- matrix(z$basis, nx, order, byrow = T)
	for(j in 1:order) value[cbind(o, z$offsets + j)] <- b[, j]
	value
}

# A basis with its parameters, the way both functions return it.
.basis.object <- function(basis, x, class, parameters)
{
	nas <- is.na(x)
	if(any(nas)) {
		full <- matrix(NA, length(x), ncol(basis))
		full[!nas, ] <- basis
		basis <- full
	}
	dimnames(basis) <- list(names(x), as.character(seq(length = ncol(basis))))
	for(a in names(parameters)) attr(basis, a) <- parameters[[a]]
	attr(basis, "predict.parameters") <- parameters
	class(basis) <- c(class, "basis")
	basis
}

bs <- function(x, df, knots, degree = 3, intercept = F, Boundary.knots = range(x))
{
	if(!is.numeric(x) || !length(x)) stop("x must be numeric and not empty")
	x <- as.double(x)
	ok <- x[!is.na(x)]
	if(!is.numeric(degree) || length(degree) != 1 || is.na(degree) || degree < 0 || degree != round(degree))
		stop("degree must be a whole number, at least 0")
	ord <- degree + 1
	Boundary.knots <- sort(as.double(Boundary.knots))
	if(length(Boundary.knots) != 2 || any(is.na(Boundary.knots)) || Boundary.knots[1] == Boundary.knots[2])
		stop("Boundary.knots must be two different numbers")
	if(missing(knots)) {
		nik <- if(missing(df)) 0 else df - ord + (1 - intercept)
		if(!missing(df) && nik < 0)
			stop(paste("df must be at least", ord - (1 - intercept), "for degree", degree))
		knots <- .basis.inner.knots(ok[ok >= Boundary.knots[1] & ok <= Boundary.knots[2]], nik)
	}
	else knots <- sort(as.double(knots))
	if(any(knots < Boundary.knots[1] | knots > Boundary.knots[2]))
		stop("the knots must lie within the Boundary.knots")
	if(any(ok < Boundary.knots[1] | ok > Boundary.knots[2]))
		warning("some x values beyond the boundary knots: the basis extends the end polynomials")
	basis <- .basis.rows(ok, c(rep(Boundary.knots[1], ord), knots, rep(Boundary.knots[2], ord)), ord)
	if(!intercept) basis <- basis[, -1, drop = F]
	.basis.object(basis, x, "bs", list(degree = as.integer(degree), knots = knots,
		Boundary.knots = Boundary.knots, intercept = as.logical(intercept)))
}

ns <- function(x, df, knots, intercept = F, Boundary.knots = range(x))
{
	if(!is.numeric(x) || !length(x)) stop("x must be numeric and not empty")
	x <- as.double(x)
	ok <- x[!is.na(x)]
	Boundary.knots <- sort(as.double(Boundary.knots))
	if(length(Boundary.knots) != 2 || any(is.na(Boundary.knots)) || Boundary.knots[1] == Boundary.knots[2])
		stop("Boundary.knots must be two different numbers")
	if(missing(knots)) {
		nik <- if(missing(df)) 0 else df - 1 - intercept
		if(!missing(df) && nik < 0) stop(paste("df must be at least", 1 + intercept))
		knots <- .basis.inner.knots(ok[ok >= Boundary.knots[1] & ok <= Boundary.knots[2]], nik)
	}
	else knots <- sort(as.double(knots))
	if(any(knots <= Boundary.knots[1] | knots >= Boundary.knots[2]))
		stop("the knots must lie strictly within the Boundary.knots")
	aknots <- c(rep(Boundary.knots[1], 4), knots, rep(Boundary.knots[2], 4))
	# Inside the boundary the cubic B-splines; past it the tangent line at
	# the nearer boundary knot (a natural spline is linear there).
	inside <- ok >= Boundary.knots[1] & ok <= Boundary.knots[2]
	basis <- matrix(0, length(ok), length(aknots) - 4)
	basis[inside, ] <- .basis.rows(ok[inside], aknots, 4)
	for(side in 1:2) {
		out <- if(side == 1) ok < Boundary.knots[1] else ok > Boundary.knots[2]
		if(any(out)) {
			b <- Boundary.knots[side]
			v <- .basis.rows(b, aknots, 4)
			d <- .basis.rows(b, aknots, 4, 1)
			basis[out, ] <- matrix(v, sum(out), ncol(v), byrow = T) +
				outer(ok[out] - b, as.vector(d))
		}
	}
	# The natural constraints: no second derivative at either boundary.
	const <- .basis.rows(Boundary.knots, aknots, 4, 2)
	if(!intercept) {
		const <- const[, -1, drop = F]
		basis <- basis[, -1, drop = F]
	}
	q <- qr.Q(qr(t(const)), complete = T)
	basis <- basis %*% q[, -(1:2), drop = F]
	.basis.object(basis, x, "ns", list(knots = knots, Boundary.knots = Boundary.knots,
		intercept = as.logical(intercept)))
}

# The variables of a model's terms with each basis remade from the
# parameters it was built with: attribute "predvars" of the terms when the
# frame m holds any such basis, so that new data get the same basis.
.model.predvars <- function(Terms, m)
{
	v <- attr(Terms, "variables")
	changed <- F
	for(i in seq(along = v)) {
		p <- attr(m[[i]], "predict.parameters")
		e <- v[[i]]
		if(is.null(p) || !is.call(e)) next
		keep <- as.list(e)[1:2]
		v[[i]] <- as.call(c(keep, p))
		changed <- T
	}
	if(changed) attr(Terms, "predvars") <- v
	Terms
}
