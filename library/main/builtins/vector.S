# Vectors: the colon operator, c(), list() and call(), unlist(), and the
# mode functions that make, convert and test vectors.

":" <- function(from, to)
.Internal(":"(from, to), "S_colon", T, 0)

c <- function(..., recursive = F)
.Internal(c(..., recursive), "S_unlist", T, 1)

unlist <- function(x, recursive = T, use.names = T)
.Internal(unlist(x, recursive, use.names), "S_unlist", T, 2)

list <- function(...)
.Internal(list(...), "S_list", T, 1)

call <- function(NAME, ...)
.Internal(call(NAME, ...), "S_list", T, 2)

# The object bound to the name in the calling frame, taken out of it: the
# caller's variable goes, and the value can be changed without a copy.
unprotect <- function(x)
.Internal(unprotect(x), "S_unprotect", F, 0)

# The most elements a vector of the mode holds: what its elements take of
# the largest block of storage.
.max.length <- function(mode)
.Machine$integer.max %/% switch(mode, logical = 4, integer = 4, single = 4, numeric = 8, double = 8, complex = 16,
	raw = 1, .Machine$sizeof.pointer)

# Stops the user's call (see .caller.stop) when what it would make, as
# `what` says, has n elements of the mode and a vector cannot hold so
# many; n is a double, so a count past the integers is seen as it is.
.check.length <- function(n, what = "the result", mode = "logical")
{
	if(is.na(n) || n > .max.length(mode))
		.caller.stop(paste(what, " would have ", format(n), " elements, more than the ",
			.max.length(mode), " a vector of mode ", if(mode == "double") "numeric" else mode,
			" can hold", sep = ""))
	invisible(n)
}

vector <- function(mode = "logical", length = 0)
.Internal(vector(mode, length), "S_new_vector", T, 0)

logical <- function(length = 0)
.Internal(logical(length), "S_new_vector", T, 1)

integer <- function(length = 0)
.Internal(integer(length), "S_new_vector", T, 2)

single <- function(length = 0)
.Internal(single(length), "S_new_vector", T, 3)

numeric <- function(length = 0)
.Internal(numeric(length), "S_new_vector", T, 4)

double <- function(length = 0)
.Internal(double(length), "S_new_vector", T, 4)

character <- function(length = 0)
.Internal(character(length), "S_new_vector", T, 5)

# length.out zeros, or the numbers with the parts real and imaginary
# (each recycled to the longest, length.out included; an empty part is 0),
# or, when modulus or argument is given, with that modulus and argument.
complex <- function(length.out = 0, real = numeric(), imaginary = numeric(), modulus = 1, argument = 0)
{
	polar <- !missing(modulus) || !missing(argument)
	if(!polar && missing(real) && missing(imaginary))
		return(.Internal(complex(length.out), "S_new_vector", T, 7))
	if(polar) {
		n <- max(length.out, length(modulus), length(argument))
		modulus <- rep(as.double(modulus), length.out = n)
		argument <- rep(as.double(argument), length.out = n)
		real <- modulus * cos(argument)
		imaginary <- modulus * sin(argument)
	}
	n <- max(length.out, length(real), length(imaginary))
	if(n == 0) return(.Internal(complex(0), "S_new_vector", T, 7))
	part <- function(x, n) rep(if(length(x)) as.double(x) else 0, length.out = n)
	# The parts interleaved are the data of the complex vector, two
	# doubles per element, copied over as they are (Inf and NA parts too).
	pairs <- as.double(rbind(part(real, n), part(imaginary, n)))
	i <- as.integer
	.Fortran("dcopy", i(2 * n), pairs, i(1), value = complex(n), i(1), NAOK = T, specialsok = T)$value
}

as.vector <- function(x, mode = "any")
.Internal(as.vector(x, mode), "As_vector", T, 11)

as.logical <- function(x)
.Internal(as.logical(x), "As_vector", T, 1)

as.integer <- function(x)
.Internal(as.integer(x), "As_vector", T, 2)

as.single <- function(x)
.Internal(as.single(x), "As_vector", T, 3)

as.numeric <- function(x)
.Internal(as.numeric(x), "As_vector", T, 4)

as.double <- function(x)
.Internal(as.double(x), "As_vector", T, 4)

as.character <- function(x)
.Internal(as.character(x), "As_vector", T, 5)

as.list <- function(x)
.Internal(as.list(x), "As_vector", T, 6)

as.complex <- function(x)
.Internal(as.complex(x), "As_vector", T, 7)

is.vector <- function(x, mode = "any")
.Internal(is.vector(x, mode), "Is_vector", T, 11)

is.logical <- function(x)
.Internal(is.logical(x), "Is_vector", T, 1)

is.integer <- function(x)
.Internal(is.integer(x), "Is_vector", T, 2)

is.single <- function(x)
.Internal(is.single(x), "Is_vector", T, 3)

is.double <- function(x)
.Internal(is.double(x), "Is_vector", T, 4)

# Double, single and integer data without attributes (the routine takes
# the mode "numeric" when the quick road passes x alone).
is.numeric <- function(x)
.Internal(is.numeric(x), "Is_vector", T, 1000)

is.character <- function(x)
.Internal(is.character(x), "Is_vector", T, 5)

is.list <- function(x)
.Internal(is.list(x), "Is_vector", T, 6)

is.complex <- function(x)
.Internal(is.complex(x), "Is_vector", T, 7)

rev <- function(x)
if(length(x)) {
	r <- .Internal(rev(x), "S_rev", T, 0)
	if(is.null(r)) x[length(x):1] else r
} else x

S.version.string <- function()
.Internal(S.version.string(), "S_version", T, 0)

# The first (head) or last (tail) n elements of a vector, rows of a matrix
# or of a data frame; a negative n leaves out -n from the other end.
head <- function(x, n = 6)
{
	rows <- .head.count(x, n)
	.head.take(x, seq(length = rows))
}

tail <- function(x, n = 6)
{
	rows <- .head.count(x, n)
	size <- if(length(dim(x)) == 2) dim(x)[1] else length(x)
	at <- seq(length = rows) + (size - rows)
	value <- .head.take(x, at)
	# Rows without labels keep their numbers, so the reader sees where they were.
	if(is.matrix(x) && is.null(dimnames(x)[[1]]) && rows > 0)
		dimnames(value) <- list(paste("[", at, ",]", sep = ""), dimnames(x)[[2]])
	value
}

.head.count <- function(x, n)
{
	if(!is.numeric(n) || length(n) != 1 || is.na(n)) .caller.stop("n must be a single number")
	size <- if(length(dim(x)) == 2) dim(x)[1] else length(x)
	if(n >= 0) min(n, size) else max(size + n, 0)
}

.head.take <- function(x, at)
{
	if(length(dim(x)) == 2) x[at, , drop = F] else x[at]
}
