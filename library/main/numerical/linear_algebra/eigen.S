# Eigenvalues and eigenvectors of real and complex matrices, zeros of
# polynomials and the discrete Fourier transform of vectors, arrays and
# matrix columns.

# The eigen decomposition: values in decreasing order (of modulus, for a
# general matrix), vectors of unit length in the matching columns.
eigen <- function(x, symmetric, only.values = F)
{
	x <- as.matrix(x)
	n <- nrow(x)
	if(n != ncol(x)) stop("eigen needs a square matrix")
	if(!missing(symmetric)) symmetric <- .flag.argument(symmetric, "symmetric")
	only.values <- .flag.argument(only.values, "only.values")
	# The largest modulus finds a missing or infinite entry (it is then NA
	# or Inf) and the scale; for numbers, from the range without a copy.  Entries near the largest number
	# overflow inside the routines: the decomposition is of x scaled down,
	# its values scaled back.
	big <- if(n == 0) 0 else if(any(mode(x) == c("numeric", "logical"))) max(abs(range(x))) else max(Mod(x))
	if(is.na(big) || big == Inf) stop("infinite or missing values in x")
	if(big > 1e150) {
		z <- if(missing(symmetric)) eigen(x / big, only.values = only.values)
			else eigen(x / big, symmetric, only.values)
		z$values <- z$values * big
		if(any(Mod(z$values) == Inf))
			stop(paste("eigen: the eigenvalues are beyond the largest number (the largest entry of x is ",
				format(big), ")", sep = ""))
		return(z)
	}
	if(is.complex(x)) {
		x <- .eigen.parts(x, n)
		if(missing(symmetric))
			symmetric <- all(x$re == t(x$re) & x$im == -t(x$im), na.rm = T)
		if(symmetric) return(.eigen.hermitian(x, n, only.values))
		return(.eigen.complex(x, n, only.values))
	}
	storage.mode(x) <- "double"
	# The first column against the first row settles most matrices that are
	# not symmetric before the whole transpose is made.
	if(missing(symmetric)) symmetric <- n == 0 || all(x[, 1] == x[1, ]) && all(x == t(x))
	if(n == 0) return(list(values = double(0), vectors = if(!only.values) matrix(0, 0, 0)))
	matz <- as.integer(!only.values)
	if(symmetric) {
		z <- .C("rs_", n, n, x, values = double(n), matz, vectors = double(n * n),
			double(n), double(n), ierr = integer(1), NAOK = T, specialsok = T)
		if(z$ierr != 0) stop(.eigen.message(z$ierr, n))
		o <- n:1
		values <- z$values[o]
		vectors <- if(!only.values) matrix(z$vectors, n, n)[, o, drop = F]
	}
	else {
		z <- .C("rg_", n, n, x, wr = double(n), wi = double(n), matz,
			vectors = double(n * n), integer(n), double(n), ierr = integer(1), NAOK = T, specialsok = T)
		if(z$ierr != 0) stop(.eigen.message(z$ierr, n))
		wr <- z$wr
		wi <- z$wi
		cplx <- any(wi != 0)
		values <- if(cplx) wr + wi * 1i else wr
		vectors <- NULL
		if(!only.values) {
			# Columns of unit length; a complex pair's two columns become
			# the vector and its conjugate.
			v <- if(cplx) .C("eigen_unit_complex_", n, wi, z$vectors, v = complex(n * n),
					NAOK = T, specialsok = T)$v
				else .C("eigen_unit_real_", n, v = z$vectors, NAOK = T, specialsok = T)$v
			vectors <- matrix(v, n, n)
		}
		o <- order(-Mod(values))
		values <- values[o]
		if(!only.values) vectors <- vectors[, o, drop = F]
	}
	if(only.values) list(values = values, vectors = NULL)
	else list(values = values, vectors = vectors)
}

# The real and imaginary parts of a complex n by n matrix as two matrices,
# NaN and infinite parts allowed (the eigen routines report on them).
.eigen.parts <- function(x, n)
{
	m <- length(x)
	re <- .C("cx_re", x, as.integer(m), double(m), NAOK = T, specialsok = T)[[3]]
	im <- .C("cx_im", x, as.integer(m), double(m), NAOK = T, specialsok = T)[[3]]
	list(re = matrix(re, n, n), im = matrix(im, n, n))
}

# Hermitian complex matrices, given as their parts: real values, decreasing.
.eigen.hermitian <- function(x, n, only.values)
{
	if(n == 0) return(list(values = double(0), vectors = if(!only.values) matrix(0i, 0, 0)))
	z <- .C("ch_", n, n, x$re, x$im, values = double(n),
		as.integer(!only.values), zr = double(n * n), zi = double(n * n), double(n), double(n),
		double(2 * n), ierr = integer(1), NAOK = T, specialsok = T)
	if(z$ierr != 0) .caller.stop(.eigen.message(z$ierr, n))
	o <- n:1
	if(only.values) return(list(values = z$values[o], vectors = NULL))
	v <- matrix(z$zr + z$zi * 1i, n, n)
	list(values = z$values[o], vectors = v[, o, drop = F])
}

# General complex matrices, given as their parts: values by decreasing
# modulus, vectors of unit length.
.eigen.complex <- function(x, n, only.values)
{
	if(n == 0) return(list(values = complex(0), vectors = if(!only.values) matrix(0i, 0, 0)))
	z <- .C("cg_", n, n, x$re, x$im, wr = double(n), wi = double(n),
		as.integer(!only.values), zr = double(n * n), zi = double(n * n), double(n), double(n),
		double(n), ierr = integer(1), NAOK = T, specialsok = T)
	if(z$ierr != 0) .caller.stop(.eigen.message(z$ierr, n))
	values <- z$wr + z$wi * 1i
	o <- order(-Mod(values))
	if(only.values) return(list(values = values[o], vectors = NULL))
	v <- matrix(z$zr + z$zi * 1i, n, n)
	for(j in 1:n) {
		len <- sqrt(sum(Mod(v[, j])^2))
		if(len > 0) v[, j] <- v[, j] / len
	}
	list(values = values[o], vectors = v[, o, drop = F])
}

.eigen.message <- function(ierr, n)
{
	if(ierr == 10 * n) "matrix dimensions do not agree"
	else paste("the iteration did not converge (error code ", ierr, ")", sep = "")
}

# The zeros of the polynomial z[1] + z[2] x + ... + z[n] x^(n-1), of any
# degree; zero coefficients of the highest powers are dropped.
polyroot <- function(z)
{
	z <- as.complex(z)
	if(any(is.na(z))) stop("polyroot needs coefficients without missing values")
	if(any(Mod(z) == Inf)) stop("polyroot needs finite coefficients")
	n <- length(z)
	while(n > 0 && z[n] == 0) n <- n - 1
	if(n <= 1) return(complex(0))
	z <- z[n:1]
	r <- .C("cpoly_", Re(z), Im(z), as.integer(n - 1), zr = double(n - 1), zi = double(n - 1),
		fail = integer(1))
	if(r$fail == 2) stop("polyroot: the iteration did not converge")
	r$zr + r$zi * 1i
}

# The unscaled discrete Fourier transform, exp(-2 pi i j k / n) forward and
# exp(+2 pi i j k / n) when inverse is true, along every dimension of an array.
fft <- function(z, inverse = F)
{
	# Text or lists would become NA on the way to complex.
	if(!any(mode(z) == c("numeric", "complex", "logical")))
		stop(paste("fft needs numeric or complex data, not mode", mode(z)))
	d <- dim(z)
	z <- as.complex(z)
	isn <- if(.flag.argument(inverse, "inverse")) -1 else 1
	ntot <- length(z)
	if(ntot <= 1) {
		if(length(d)) dim(z) <- d
		return(z)
	}
	if(is.null(d)) d <- ntot
	nspan <- 1
	for(k in seq(along = d)) {
		nspan <- nspan * d[k]
		z <- .C("fft", z = z, as.integer(ntot), as.integer(d[k]), as.integer(nspan),
			as.integer(isn))$z
	}
	if(length(d) > 1) dim(z) <- d
	z
}

# The transform of each column of a matrix.
mvfft <- function(x, inverse = F)
{
	if(!any(mode(x) == c("numeric", "complex", "logical")))
		stop(paste("mvfft needs numeric or complex data, not mode", mode(x)))
	x <- as.matrix(x)
	inverse <- .flag.argument(inverse, "inverse")
	d <- dim(x)
	z <- as.complex(x)
	if(length(z) > 1 && d[1] > 1)
		z <- .C("fft", z = z, as.integer(length(z)), as.integer(d[1]), as.integer(d[1]),
			as.integer(if(inverse) -1 else 1))$z
	dim(z) <- d
	z
}
