# The older date class: dates as day numbers from an origin (month, day,
# year) in the Gregorian calendar for all years, their calendar fields and
# their sequences by days, months or years (S_seq_dates).

# Numbers, named or not; all-missing logicals count as missing numbers.
.day.numbers <- function(x) is.numeric(as.vector(x)) || (is.logical(x) && all(is.na(x)))

.day.origin <- function(origin)
{
	if(!.day.numbers(origin) || length(origin) != 3 || any(is.na(origin)))
		.caller.stop("argument origin must be three numbers: month, day and year")
	as.integer(origin)
}

# The astronomical day number of Gregorian dates; NA for impossible ones.
.day.absolute <- function(m, d, y)
{
	n <- max(length(m), length(d), length(y))
	if(n == 0 || min(length(m), length(d), length(y)) == 0) return(double(0))
	m <- rep(as.double(m), length = n)
	d <- rep(as.double(d), length = n)
	y <- rep(as.double(y), length = n)
	late <- m >= 3
	mm <- ifelse(late, m - 3, m + 9)
	yy <- ifelse(late, y, y - 1)
	cc <- trunc(yy/100)
	ya <- yy - 100 * cc
	j <- trunc(146097 * cc/4) + trunc(1461 * ya/4) + trunc((153 * mm + 2)/5) + d + 1721119
	bad <- is.na(m) | is.na(d) | is.na(y) | m < 1 | m > 12 | d < 1 | m != trunc(m) | d != trunc(d) |
		y != trunc(y)
	bad[is.na(bad)] <- T
	ok <- !bad
	bad[ok] <- d[ok] > c(31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)[m[ok]] + (m[ok] == 2 & leap.year(y[ok]))
	j[bad] <- NA
	j
}

julian <- function(m, d, y, origin = c(month = 1, day = 1, year = 1960))
{
	if(!.day.numbers(m) || !.day.numbers(d) || !.day.numbers(y)) stop("m, d and y must be numeric")
	origin <- .day.origin(origin)
	.day.absolute(m, d, y) - .day.absolute(origin[1], origin[2], origin[3])
}

month.day.year <- function(jul, origin = c(month = 1, day = 1, year = 1960))
{
	if(!.day.numbers(jul)) stop("jul must be numeric day numbers")
	origin <- .day.origin(origin)
	a <- floor(as.double(jul)) + .day.absolute(origin[1], origin[2], origin[3]) + 32044
	b <- floor((4 * a + 3)/146097)
	cc <- a - floor(146097 * b/4)
	dd <- floor((4 * cc + 3)/1461)
	e <- cc - floor(1461 * dd/4)
	m <- floor((5 * e + 2)/153)
	list(month = m + 3 - 12 * floor(m/10), day = e - floor((153 * m + 2)/5) + 1, year = 100 * b + dd - 4800 + floor(m/10))
}

# 0 for Sunday to 6 for Saturday.
day.of.week <- function(month, day, year)
{
	if(!.day.numbers(month) || !.day.numbers(day) || !.day.numbers(year)) stop("month, day and year must be numeric")
	(.day.absolute(month, day, year) + 1) %% 7
}

leap.year <- function(y)
{
	if(!.day.numbers(y)) stop("y must be numeric")
	y %% 4 == 0 & (y %% 100 != 0 | y %% 400 == 0)
}

# Day numbers from `from` by days, months or years (every k-th), either
# length. of them or up to `to`; months keep the day of the month, cut to
# the month's length, and a start at a month's end stays at months' ends.
seq.dates <- function(from, to, by = "days", length., k = 1, origin = c(month = 1, day = 1, year = 1960))
{
	if(!.day.numbers(from) || length(from) != 1 || is.na(from)) stop("from must be one day number")
	if(!is.character(by) || length(by) != 1) stop("by must be \"days\", \"months\" or \"years\"")
	code <- match(by, c("days", "months", "years"))
	if(is.na(code)) stop(paste("by must be \"days\", \"months\" or \"years\", not", by))
	if(!.day.numbers(k) || length(k) != 1 || is.na(k) || k < 1 || k != trunc(k)) stop("k must be a positive whole number")
	origin <- .day.origin(origin)
	if(missing(length.)) {
		if(missing(to)) stop("give to or length.")
		if(!.day.numbers(to) || length(to) != 1 || is.na(to)) stop("to must be one day number")
		# Room for every element the span can hold.
		size <- floor(abs(to - from)/k) + 2
		n <- 0
	} else {
		if(!missing(to)) stop("give to or length., not both")
		if(!.day.numbers(length.) || length(length.) != 1 || is.na(length.) || length. != trunc(length.))
			stop("length. must be one whole number")
		size <- abs(length.)
		n <- length.
		to <- from
	}
	if(size > 1e8) stop("too many dates")
	z <- .C("S_seq_dates", n = as.integer(n), as.integer(code), as.integer(k), as.integer(from), origin,
		as.integer(to), origin, out = integer(max(size, 1)), as.integer(max(size, 1)))
	if(z$n < 0) stop("the sequence runs past its end date")
	z$out[seq(length = z$n)]
}
