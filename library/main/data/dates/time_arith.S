# Arithmetic, comparison and summaries of points in time (timeDate) and
# time differences (timeSpan); times from calendar fields, zone conversion
# and Easter.  The work is done by compiled routines on whole objects.

# Total milliseconds as doubles (exact for any day number), for ordering.
.time.ms <- function(x)
as.double(x@.Data[[1]]) * 86400000 + as.double(x@.Data[[2]])

.time.is <- function(x)
inherits(x, "timeDate") || inherits(x, "timeSpan")

# Errors of the operators and summaries are raised in the frame of the
# method the user's call reached (frame), not in the helper that found them.
.time.fail <- function(message, frame)
eval(call("stop", message), frame)

# A compiled routine run in that frame, so that its errors name it too.
.time.run <- function(frame, routine, x, y, z, w)
eval(if(missing(w)) substitute(.Call(R, X, Y, Z), list(R = routine, X = x, Y = y, Z = z))
	else substitute(.Call(R, X, Y, Z, W), list(R = routine, X = x, Y = y, Z = z, W = w)), frame)

# A number operand: doubles for the compiled routines; else an error.
.time.number <- function(x, op, frame)
{
	if(!is.numeric(x)) .time.fail(paste("operator", op, "needs a time, a span or a number"), frame)
	as.double(x)
}

# Numbers, missing values and strings taken as objects of the class of a
# time object (model): numbers count days, from 1960-01-01 GMT for a
# timeDate (as as.numeric gives them) or as a span's length; strings are
# read with the default input format, a timeDate's in the zone of model.
.time.as <- function(v, model, what, frame)
{
	span <- inherits(model, "timeSpan")
	if(is.character(v)) {
		v <- if(span) timeSpan(v) else timeDate(v, zone = .time.zone.of(model))
		return(v)
	}
	if(is.logical(v) && all(is.na(v))) v <- as.double(v)
	if(!is.numeric(v))
		.time.fail(paste(what, "takes time objects, numbers of days or strings, not", mode(v)), frame)
	.Call("time_from_numeric", as.double(v), if(span) "timeSpan" else "timeDate")
}

.time.unary <- function(e1, op, frame)
{
	if(op == "-" && inherits(e1, "timeSpan")) return(.Call("time_num_op", e1, -1.5 + 0.5, "*"))
	if(op == "+") return(e1)
	.time.fail(paste("unary", op, "not meaningful for", class(e1)), frame)
}

.time.compares <- c("==", "!=", "<", ">", "<=", ">=")

.time.ops <- function(e1, e2, op)
{
	frame <- sys.parent()
	d1 <- inherits(e1, "timeDate")
	d2 <- inherits(e2, "timeDate")
	s1 <- inherits(e1, "timeSpan")
	s2 <- inherits(e2, "timeSpan")
	if(any(op == .time.compares)) {
		# Instants with instants, lengths with lengths: a point in time
		# is never greater or less than a length of time.
		if((d1 && s2) || (s1 && d2))
			.time.fail(paste("comparison", op, "of a", class(e1), "with a", class(e2), "is not defined:",
				"compare times with times and spans with spans"), frame)
		if(!d1 && !s1) e1 <- .time.as(e1, e2, paste("comparison", op), frame)
		if(!d2 && !s2) e2 <- .time.as(e2, e1, paste("comparison", op), frame)
		return(get(op)(.time.ms(e1), .time.ms(e2)))
	}
	if(op == "+") {
		if(d1 && d2) .time.fail("two timeDate objects cannot be added", frame)
		if((d1 || s1) && (d2 || s2))
			return(.time.run(frame, "time_time_add", e1, e2, 1.5 - 0.5, if(d1 || d2) "timeDate" else "timeSpan"))
		if(d2 || s2) return(.time.run(frame, "time_num_op", e2, .time.number(e1, op, frame), "+"))
		return(.time.run(frame, "time_num_op", e1, .time.number(e2, op, frame), "+"))
	}
	if(op == "-") {
		if(s1 && d2) .time.fail("a timeDate cannot be subtracted from a timeSpan", frame)
		if((d1 || s1) && (d2 || s2))
			return(.time.run(frame, "time_time_add", e1, e2, -1.5 + 0.5, if(d1 && !d2) "timeDate" else "timeSpan"))
		if(d2 || s2) .time.fail("a time object cannot be subtracted from a number", frame)
		return(.time.run(frame, "time_num_op", e1, .time.number(e2, op, frame), "-"))
	}
	if(op == "*" || op == "/") {
		if(d1 || d2) .time.fail(paste("operator", op, "not meaningful for timeDate"), frame)
		if(s1 && s2) .time.fail(paste("operator", op, "needs a span and a number"), frame)
		if(s2) {
			if(op == "/") .time.fail("a number cannot be divided by a timeSpan", frame)
			return(.time.run(frame, "time_num_op", e2, .time.number(e1, op, frame), "*"))
		}
		return(.time.run(frame, "time_num_op", e1, .time.number(e2, op, frame), op))
	}
	.time.fail(paste("operator", op, "not meaningful for time objects"), frame)
}

Ops.timeDate <- function(e1, e2)
if(missing(e2)) .time.unary(e1, .Generic, sys.nframe()) else .time.ops(e1, e2, .Generic)

Ops.timeSpan <- function(e1, e2)
if(missing(e2)) .time.unary(e1, .Generic, sys.nframe()) else .time.ops(e1, e2, .Generic)

# A timeDate with a timeSpan reaches .time.ops through the "Arith" and
# "Compare" methods of the operators' generics (meta/generics.S,
# meta/strings.S): the old-style dispatch refuses two different Ops methods.

# The objects of c(...) in one vector of the class of the first: numbers,
# NAs and strings join as .time.as takes them; the format and zone are the
# first object's.
.time.c <- function(args, frame)
{
	# The dispatch of c hands on its recursive flag as a last logical.
	n <- length(args)
	if(n > 1 && is.logical(args[[n]]) && length(args[[n]]) == 1 && !is.na(args[[n]])) args <- args[-n]
	first <- args[[1]]
	days <- ms <- integer(0)
	for(i in seq(along = args)) {
		a <- args[[i]]
		if(!.time.is(a)) a <- .time.as(a, first, "c", frame)
		else if(class(a) != class(first))
			.time.fail(paste("c cannot combine a", class(first), "with a", class(a)), frame)
		days <- c(days, a@.Data[[1]])
		ms <- c(ms, a@.Data[[2]])
	}
	first@.Data <- list(days, ms)
	first
}

c.timeDate <- function(...)
.time.c(list(...), sys.nframe())

c.timeSpan <- function(...)
.time.c(list(...), sys.nframe())

floor.timeDate <- function(x)
.Call("time_floor", x, .time.zone.list)

ceiling.timeDate <- function(x)
.Call("time_ceiling", x, .time.zone.list)

trunc.timeDate <- function(x, ...)
.Call("time_floor", x, .time.zone.list)

# A flag argument, else an error in the frame of the caller's method.
.time.logical <- function(value, name, frame = sys.parent())
{
	if(!is.logical(value) || length(value) != 1 || is.na(value))
		.time.fail(paste("argument", name, "must be T or F"), frame)
	value
}

# The objects of a summary's "..." as one time object (joined as c joins them).
.time.all <- function(args, frame)
if(length(args) == 1 && .time.is(args[[1]])) args[[1]] else .time.c(args, frame)

range.timeDate <- function(..., na.rm = F)
.Call("time_range", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"))

range.timeSpan <- function(..., na.rm = F)
.Call("time_range", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"))

min.timeDate <- function(..., na.rm = F)
.Call("time_range", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"))[1]

min.timeSpan <- function(..., na.rm = F)
.Call("time_range", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"))[1]

max.timeDate <- function(..., na.rm = F)
.Call("time_range", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"))[2]

max.timeSpan <- function(..., na.rm = F)
.Call("time_range", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"))[2]

# Summaries by instants (or lengths) in whole milliseconds, taken from the
# first element present so that the doubles stay exact; one object of the
# class, format and zone of x comes back (NA where the numbers give NA).
.time.offsets <- function(x)
{
	v <- .time.ms(x)
	ok <- !is.na(v)
	base <- if(any(ok)) v[ok][1] else 0
	list(base = base, v = v - base)
}

# x with the instants (or lengths) of total milliseconds, rounded to whole ones.
.time.with.ms <- function(x, total)
{
	total <- floor(total + 0.5)
	days <- if(inherits(x, "timeDate")) floor(total/86400000) else sign(total) * floor(abs(total)/86400000)
	x@.Data <- .time.pieces(days, total - 86400000 * days)
	x
}

.time.mean <- function(x, trim, na.rm)
{
	o <- .time.offsets(x)
	.time.with.ms(x, o$base + mean(o$v, trim = trim, na.rm = .time.logical(na.rm, "na.rm", sys.parent())))
}

.time.median <- function(x, na.rm)
{
	o <- .time.offsets(x)
	.time.with.ms(x, o$base + median(o$v, na.rm = .time.logical(na.rm, "na.rm", sys.parent())))
}

# Between the order statistics at 1 + (n - 1) p, as for numbers.
.time.quantile <- function(x, probs, na.rm, frame)
{
	na.rm <- .time.logical(na.rm, "na.rm", frame)
	if(!is.numeric(probs) || any(is.na(probs) | probs < 0 | probs > 1))
		.time.fail("probs must be numbers between 0 and 1", frame)
	o <- .time.offsets(x)
	if(!na.rm && any(is.na(o$v))) .time.fail("missing values are not allowed when na.rm is F", frame)
	.time.with.ms(x, o$base + as.vector(quantile(o$v, probs, na.rm = T)))
}

quantile.timeDate <- function(x, probs = seq(0, 1, 0.25), na.rm = F, ...)
.time.quantile(x, probs, na.rm, sys.nframe())

quantile.timeSpan <- function(x, probs = seq(0, 1, 0.25), na.rm = F, ...)
.time.quantile(x, probs, na.rm, sys.nframe())

sum.timeSpan <- function(..., na.rm = F)
.Call("time_sum", .time.all(list(...), sys.nframe()), .time.logical(na.rm, "na.rm"), F)

cumsum.timeSpan <- function(x)
.Call("time_sum", x, F, T)

sum.timeDate <- function(..., na.rm = F)
stop("sum not meaningful for timeDate")

# In time order; NAs dropped (na.last NA), at the end (T) or at the start (F).
.time.sort <- function(x, na.last = NA)
x[order(.time.ms(x), na.last = na.last)]

as.numeric.timeDate <- function(x)
.Call("time_to_numeric", x)

as.numeric.timeSpan <- function(x)
.Call("time_to_numeric", x)

is.na.timeDate <- function(x)
is.na(x@.Data[[1]]) | is.na(x@.Data[[2]])

is.na.timeSpan <- function(x)
is.na(x@.Data[[1]]) | is.na(x@.Data[[2]])

# Whole numbers as the integers the compiled routines take.
.time.integers <- function(value, name)
{
	if(!is.numeric(value) && !all(is.na(value))) .caller.stop(paste("argument", name, "must be numeric"))
	value <- as.double(value)
	if(any(!is.na(value) & (value != round(value) | abs(value) > 2147483647)))
		.caller.stop(paste("argument", name, "must hold whole numbers"))
	as.integer(value)
}

# The clock readings of the fields in the zone, as points in time.
timeCalendar <- function(m = 1, d = 1, y = 1960, h = 0, min = 0, s = 0, ms = 0, format, zone)
{
	if(missing(zone)) zone <- .time.option("time.zone", "GMT")
	zone <- .time.string(zone, "zone")
	if(!.Call("time_zone_known", zone, .time.zone.list)) stop(paste("unknown time zone", zone))
	if(missing(format)) {
		no.time <- missing(h) && missing(min) && missing(s) && missing(ms)
		format <- if(no.time) .time.option("time.out.format.notime", "%02m/%02d/%Y")
			else .time.option("time.out.format", "%02m/%02d/%Y %02H:%02M:%02S.%03N")
	}
	format <- .time.string(format, "format")
	fields <- list(m = m, d = d, y = y, h = h, min = min, s = s, ms = ms)
	for(k in names(fields)) fields[[k]] <- .time.integers(fields[[k]], k)
	lens <- sapply(fields, length)
	n <- if(any(lens == 0)) 0 else max(lens)
	for(k in names(fields)) fields[[k]] <- rep(fields[[k]], length = n)
	days <- .Call("time_from_month_day_year", fields$m, fields$d, fields$y)
	# Seconds may be fractional in use (s = 1.5): whole milliseconds carry over.
	clock <- .Call("time_from_hour_min_sec", fields$h, fields$min, fields$s, fields$ms)
	x <- .Call("time_time_add", days, clock, 1.5 - 0.5, "timeDate")
	x@format <- format
	x@time.zone <- zone
	.Call("time_to_zone", x, zone, .time.zone.list)
}

# The same clock readings shown in another zone (the instants move by the
# difference of the zones' offsets at those readings).
timeZoneConvert <- function(x, zone)
{
	if(!inherits(x, "timeDate")) stop("argument x must be a timeDate")
	zone <- .time.string(zone, "zone")
	if(!.Call("time_zone_known", zone, .time.zone.list)) stop(paste("unknown time zone", zone))
	mdy <- .Call("time_to_month_day_year", x, .time.zone.list)
	hms <- .Call("time_to_hour_min_sec", x, .time.zone.list)
	timeCalendar(mdy[[1]], mdy[[2]], mdy[[3]], hms[[1]], hms[[2]], hms[[3]], hms[[4]], format = x@format[1],
		zone = zone)
}

# Easter Sunday of each year (Julian calendar up to 1752, Gregorian after),
# at midnight GMT.
holiday.Easter <- function(years)
{
	x <- .Call("time_easter", .time.integers(years, "years"))
	x@format <- .time.option("time.out.format.notime", "%02m/%02d/%Y")
	x
}

# The index-th weekday (0 = Sunday) of a month, or the last one for index
# -1, in each year.
.holiday.nth <- function(years, month, weekday, index)
{
	x <- .Call("time_from_month_day_index", as.integer(month), as.integer(weekday), as.integer(index),
		.time.integers(years, "years"))
	x@format <- .time.option("time.out.format.notime", "%02m/%02d/%Y")
	x
}

.holiday.fixed <- function(years, month, day)
{
	years <- .time.integers(years, "years")
	x <- .Call("time_from_month_day_year", rep(as.integer(month), length(years)),
		rep(as.integer(day), length(years)), years)
	x@format <- .time.option("time.out.format.notime", "%02m/%02d/%Y")
	x
}

holiday.GoodFriday <- function(years)
holiday.Easter(years) - 2.5 + 0.5

holiday.NewYears <- function(years)
.holiday.fixed(years, 1, 1)

holiday.MLK <- function(years)
.holiday.nth(years, 1, 1, 3)

holiday.Presidents <- function(years)
.holiday.nth(years, 2, 1, 3)

holiday.Memorial <- function(years)
.holiday.nth(years, 5, 1, -1)

holiday.Independence <- function(years)
.holiday.fixed(years, 7, 4)

holiday.Labor <- function(years)
.holiday.nth(years, 9, 1, 1)

holiday.Columbus <- function(years)
.holiday.nth(years, 10, 1, 2)

holiday.Veterans <- function(years)
.holiday.fixed(years, 11, 11)

holiday.Thanksgiving <- function(years)
.holiday.nth(years, 11, 4, 4)

holiday.Christmas <- function(years)
.holiday.fixed(years, 12, 25)
