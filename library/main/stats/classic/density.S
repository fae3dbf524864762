# Kernel density estimates on an equally spaced grid, with the gaussian
# (cut at three standard deviations), rectangular, triangular and cosine
# windows.  width is the whole width of the window; for the gaussian one
# it is four standard deviations.

density <- function(x, n = 50, window = "g", width, from, to, cut = 0.75, na.rm = F)
{
	if(mode(x) != "numeric") stop("x must be numeric")
	x <- as.double(x)
	if(!is.logical(na.rm) || length(na.rm) != 1 || is.na(na.rm)) stop("na.rm must be T or F")
	if(any(is.na(x))) {
		if(!na.rm) stop("missing values in x: use na.rm = T to skip them")
		x <- x[!is.na(x)]
	}
	if(length(x) == 0) stop("x has no values")
	if(any(abs(x) == Inf)) stop("infinite values not allowed in x")
	if(!is.numeric(n) || length(n) != 1 || is.na(n) || n < 1) stop("n must be one positive integer")
	if(!is.character(window) || length(window) != 1) stop("window must be one of \"gaussian\", \"rectangular\", \"triangular\", \"cosine\"")
	kernel <- pmatch(window, c("gaussian", "rectangular", "triangular", "cosine"))
	if(is.na(kernel)) stop("window must be one of \"gaussian\", \"rectangular\", \"triangular\", \"cosine\"")
	kernel <- c(4, 1, 2, 3)[kernel]
	if(missing(width)) {
		# The normal-reference choice: a gaussian window whose standard
		# deviation is 1.06 min(sd, IQR/1.34) n^(-1/5).
		q <- quantile(x, c(0.25, 0.75))
		s <- if(length(x) > 1) sqrt(var(x)) else 0
		spread <- min(s, (q[2] - q[1])/1.34)
		if(spread <= 0) spread <- max(s, abs(x[1]), 1)
		width <- 4 * 1.06 * spread * length(x)^(-0.2)
	}
	if(!is.numeric(width) || length(width) != 1 || is.na(width) || width <= 0) stop("width must be one positive number")
	if(!is.numeric(cut) || length(cut) != 1 || is.na(cut)) stop("cut must be one number")
	if(missing(from)) from <- min(x) - cut * width
	if(missing(to)) to <- max(x) + cut * width
	if(!is.numeric(from) || length(from) != 1 || is.na(from) || !is.numeric(to) || length(to) != 1 || is.na(to) || to < from)
		stop("from and to must be numbers with from <= to")
	z <- .Fortran("fitden8",
		sort(x),
		as.integer(length(x)),
		as.integer(kernel),
		as.double(width),
		as.double(from),
		as.double(to),
		as.integer(n),
		y = double(n))
	list(x = seq(from, to, length = n), y = z$y)
}
