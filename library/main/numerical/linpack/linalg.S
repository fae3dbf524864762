# Matrix products and the decompositions of the compiled LINPACK routines:
# %*% and crossprod through the level-3 BLAS, chol through LAPACK's
# Cholesky (the pivoted LINPACK routine with pivot), svd through the
# singular value decomposition,
# and the triangular solves backsolve and forwardsolve.

# The extents of x as the matrix it is taken as: a matrix as it is, a
# vector as a column; an array of more dimensions is refused in the name
# of the caller.
.as.matrix.extents <- function(x)
{
	d <- dim(x)
	if(length(d) == 0) c(length(x), 1)
	else if(length(d) == 2) d
	else .caller.stop("argument is not a matrix")
}

# A switch argument of the caller (called name there) as one T or F; a
# number stands for its truth value.  The error names the caller.
.flag.argument <- function(value, name)
{
	if(length(value) != 1 || !any(mode(value) == c("logical", "numeric")) || is.na(value))
		.caller.stop(paste(name, "must be T or F"))
	as.logical(value)
}

# A number argument of the caller (called name there), not missing.
.number.argument <- function(value, name)
{
	if(length(value) != 1 || !is.numeric(value) || is.na(value))
		.caller.stop(paste(name, "must be a number"))
	as.double(value)
}

# A product operand holds numeric or complex data.
.product.operand <- function(x) any(mode(x) == c("numeric", "complex"))

# The n by m product of x and y (kind 0), t(x) and y (kind 1) or t(x) and
# x (kind 2: y is not read) in compiled code that reads both where they
# lie: complex when either is, else double; zeros when k is 0.
.matrix.product <- function(kind, x, y, n, m, k)
.Call("s_matrix_product", x, y, as.integer(c(n, m, k)), as.integer(kind))

# A vector on the left is a row when its length matches the rows of y,
# else a column; on the right a column when its length matches the columns
# of x, else a row.  Two vectors of one length give their inner product.
"%*%" <- function(x, y)
{
	if(!.product.operand(x) || !.product.operand(y))
		stop("requires numeric matrix arguments")
	dx <- dim(x)
	dy <- dim(y)
	if(length(dx) == 0 && length(dy) == 0) {
		if(length(x) == length(y)) {
			dx <- c(1, length(x))
			dy <- c(length(y), 1)
		}
		else {
			dx <- c(length(x), 1)
			dy <- c(1, length(y))
		}
	}
	else if(length(dx) == 0)
		dx <- if(length(x) == dy[1]) c(1, length(x)) else c(length(x), 1)
	else if(length(dy) == 0)
		dy <- if(length(y) == dx[2]) c(length(y), 1) else c(1, length(y))
	if(length(dx) != 2 || length(dy) != 2)
		stop("arguments must be matrices or vectors")
	if(dx[2] != dy[1])
		stop("matrices are not conformable for multiplication")
	value <- .matrix.product(0, x, y, dx[1], dy[2], dx[2])
	dim(value) <- c(dx[1], dy[2])
	rn <- if(length(dim(x)) == 2) dimnames(x)[[1]]
	cn <- if(length(dim(y)) == 2) dimnames(y)[[2]]
	if(length(rn) || length(cn))
		dimnames(value) <- list(rn, cn)
	value
}

# t(x) %*% y, without forming the transpose.
crossprod <- function(x, y = x)
{
	if(!.product.operand(x) || !.product.operand(y))
		stop("requires numeric matrix arguments")
	dx <- .as.matrix.extents(x)
	dy <- .as.matrix.extents(y)
	if(dx[1] != dy[1])
		stop("matrices are not conformable for multiplication")
	value <- .matrix.product(if(missing(y)) 2 else 1, x, y, dx[2], dy[2], dx[1])
	dim(value) <- c(dx[2], dy[2])
	rn <- if(length(dim(x)) == 2) dimnames(x)[[2]]
	cn <- if(length(dim(y)) == 2) dimnames(y)[[2]]
	if(length(rn) || length(cn))
		dimnames(value) <- list(rn, cn)
	value
}

# The upper triangular R with t(R) %*% R equal to x.  With pivot, the
# columns are taken in the order of the attribute "pivot" (largest
# remaining diagonal first) and the attribute "rank" counts the positive
# pivots; the rows of R after the rank are zero.
chol <- function(x, pivot = F)
{
	if(missing(pivot)) return(.Call("s_cholesky", x))
	d <- dim(x)
	if(length(d) != 2 || d[1] != d[2])
		stop("chol requires a square matrix")
	if(mode(x) != "numeric")
		stop("chol requires a numeric matrix")
	pivot <- .flag.argument(pivot, "pivot")
	if(!pivot) return(.Call("s_cholesky", x))
	if(any(is.na(x)) || any(abs(x) == Inf))
		stop("infinite or missing values in x")
	n <- as.integer(d[1])
	z <- if(n == 0) list(r = double(0), pivot = integer(0), rank = integer(1))
		else .Fortran("chfac", r = as.double(x), n, double(n), pivot = integer(n),
			as.integer(if(pivot) 1 else 0), rank = integer(1))
	r <- z$r
	dim(r) <- c(n, n)
	attr(r, "pivot") <- z$pivot
	attr(r, "rank") <- z$rank
	r
}

# The singular values d of x, descending, and the first nu left and nv
# right singular vectors: x equals u %*% diag(d) %*% t(v) when both are
# min(nrow(x), ncol(x)) (nu may be up to nrow(x), nv up to ncol(x)).
svd <- function(x, nu = min(n, p), nv = min(n, p))
{
	d <- .as.matrix.extents(x)
	cplx <- is.complex(x)
	if(mode(x) != "numeric" && !cplx)
		stop("svd requires a numeric matrix")
	n <- as.integer(d[1])
	p <- as.integer(d[2])
	if(any(is.na(x)) || any(Mod(x) == Inf))
		stop("infinite or missing values in x")
	nu <- .number.argument(nu, "nu")
	nv <- .number.argument(nv, "nv")
	k <- min(n, p)
	if(nu < 0 || nu > n || nv < 0 || nv > p)
		stop("nu must be in 0 to nrow(x) and nv in 0 to ncol(x)")
	# No singular values: any orthonormal columns will do for u and v.
	if(k == 0)
		return(list(d = double(0), u = diag(1, n, nu), v = diag(1, p, nv)))
	left <- if(nu == 0) 0 else if(nu > k) 1 else 2
	ncu <- if(left == 1) n else k
	# A complex matrix gives x = u diag(d) Conj(t(v)), d real.
	type <- if(cplx) complex else double
	z <- .Fortran(if(cplx) "zsvdc" else "dsvdc", if(cplx) as.complex(x) else as.double(x),
		n, n, p, d = type(min(n + 1, p)), type(p), u = type(if(left) n * ncu else 1), n,
		v = type(if(nv) p * p else 1), p, type(n), as.integer(10 * left + (nv > 0)),
		info = integer(1))
	if(z$info != 0)
		stop(paste("singular value decomposition did not converge: info", z$info))
	value <- list(d = Re(z$d[1:k]))
	if(nu) {
		u <- z$u
		dim(u) <- c(n, ncu)
		value$u <- u[, 1:nu, drop = F]
	}
	if(nv) {
		v <- z$v
		dim(v) <- c(p, p)
		value$v <- v[, 1:nv, drop = F]
	}
	value
}

# The solution b of r[1:k, 1:k] %*% b = x[1:k, ] (t(r[1:k, 1:k]) with
# transpose), r upper (or lower) triangular; only that triangle is read.
backsolve <- function(r, x, k = ncol(r), upper.tri = T, transpose = F)
.triangular.solve(r, x, k, upper.tri, transpose, "backsolve", "r")

forwardsolve <- function(l, x, k = ncol(l), upper.tri = F, transpose = F)
.triangular.solve(l, x, k, upper.tri, transpose, "forwardsolve", "l")

# The work of both, its errors naming the one the user called (what) and
# its argument r (called rname there).
.triangular.solve <- function(r, x, k, upper.tri, transpose, what, rname)
{
	d <- dim(r)
	if(length(d) != 2)
		.caller.stop(paste(rname, "must be a matrix"))
	if(mode(r) != "numeric" || mode(x) != "numeric")
		.caller.stop(paste(what, "requires numeric arguments"))
	k <- as.integer(k)
	if(length(k) != 1 || is.na(k) || k < 1 || k > d[1] || k > d[2])
		.caller.stop(paste("k must be between 1 and the rows and columns of", rname))
	vector.x <- length(dim(x)) == 0
	dx <- .as.matrix.extents(x)
	if(dx[1] < k)
		.caller.stop("x has fewer rows than k")
	upper.tri <- .flag.argument(upper.tri, "upper.tri")
	transpose <- .flag.argument(transpose, "transpose")
	# Only the triangle of r[1:k, 1:k] and the first k rows of x are read:
	# other entries may be anything, and are passed on as zeros.
	t <- as.double(r)
	dim(t) <- d
	kk <- 1:k
	used <- if(upper.tri) row(t) <= col(t) else row(t) >= col(t)
	used <- used & row(t) <= k & col(t) <= k
	if(any(is.na(t[used])) || any(abs(t[used]) == Inf))
		.caller.stop(paste("missing or infinite values in the triangle of", rname))
	t[!used] <- 0
	x <- as.double(x)
	dim(x) <- dx
	if(any(is.na(x[kk, ])) || any(abs(x[kk, ]) == Inf))
		.caller.stop("missing or infinite values in x")
	job <- as.integer(10 * (if(transpose) 1 else 0) + (if(upper.tri) 1 else 0))
	ldt <- as.integer(d[1])
	value <- matrix(0, k, dx[2])
	for(j in seq(length = dx[2])) {
		z <- .Fortran("dtrsl", t, ldt, k, b = x[kk, j], job, info = integer(1))
		if(z$info != 0)
			.caller.stop(paste("singular matrix in ", what, ": diagonal element ", z$info,
				" is zero", sep = ""))
		value[, j] <- z$b
	}
	if(vector.x) as.vector(value) else value
}
