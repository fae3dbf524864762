# Relative time steps ("+1mth", "-2biz", "+a1wkd +3hr") applied to points in
# time on their own zone's clock, and sequences of times made by repeating
# one step.

# The empty holiday list.
.time.no.holidays <- function()
timeDate(julian = integer(0))

.time.holidays <- function(holidays)
{
	if(is.null(holidays)) return(.time.no.holidays())
	if(!inherits(holidays, "timeDate")) .caller.stop("argument holidays must be a timeDate")
	holidays
}

# "a" after each item's sign, for steps aligned to their unit.
.time.align.steps <- function(by)
{
	items <- strsplit(by, " ")
	for(i in seq(along = by)) {
		w <- items[[i]]
		w <- w[nchar(w) > 0]
		plain <- substring(w, 2, 2) != "a"
		w[plain] <- paste(substring(w[plain], 1, 1), "a", substring(w[plain], 2), sep = "")
		by[i] <- paste(w, collapse = " ")
	}
	by
}

timeRelative <- function(x, by, align.by = F, holidays)
{
	if(!inherits(x, "timeDate")) stop("argument x must be a timeDate")
	if(!is.character(by)) stop("argument by must be character relative times such as \"+1mth\"")
	if(!is.logical(align.by) || length(align.by) != 1 || is.na(align.by)) stop("argument align.by must be T or F")
	if(align.by) by <- .time.align.steps(by)
	hol <- if(missing(holidays)) .time.no.holidays() else .time.holidays(holidays)
	.Call("time_rel_add", x, as.vector(by), hol, .time.zone.list)
}

# Session setting: whether sequences begin at the first step-aligned time
# reached from one step before the start (T, the default) or at the start.
# Returns the previous setting; NA only reads it.
timeSeqStartAlign <- function(value = NA)
{
	if(!is.logical(value) || length(value) != 1) stop("argument value must be T, F or NA")
	v <- if(is.na(value)) -1 else if(value) 1 else 0
	.C("s_set_avoid_bad_start_day", value = as.integer(v))$value == 1
}

# The unit of a sequence step from the names users write.
.time.step.unit <- function(by)
{
	units <- c(milliseconds = "ms", seconds = "sec", minutes = "min", hours = "hr", days = "day",
		weekdays = "wkd", bizdays = "biz", weeks = "wk", tendays = "tdy", months = "mth",
		quarters = "qtr", years = "yr")
	i <- pmatch(by, names(units))
	if(is.na(i)) .caller.stop(paste("argument by must be one of", paste(names(units), collapse = ", "),
		"or a relative time such as \"+2mth\""))
	units[[i]]
}

.time.from.arg <- function(value, name, zone)
{
	if(is.character(value)) value <- timeDate(value, zone = zone)
	if(!inherits(value, "timeDate") || length(value) < 1)
		.caller.stop(paste("argument", name, "must be a timeDate or a date string"))
	value
}

timeSeq <- function(from, to, by = "days", length.out, k.by = 1, align.by = F, extend = F, week.align,
	holidays, format, zone)
{
	if(missing(zone)) zone <- if(!missing(from) && inherits(from, "timeDate")) .time.zone.of(from)
		else .time.option("time.zone", "GMT")
	zone <- .time.string(zone, "zone")
	if(missing(from)) stop("argument from is required")
	from <- .time.from.arg(from, "from", zone)
	from@time.zone <- zone
	if(!is.numeric(k.by) || length(k.by) != 1 || is.na(k.by) || k.by < 1 || k.by != round(k.by))
		stop("argument k.by must be a positive whole number")
	for(a in c("align.by", "extend")) {
		v <- get(a)
		if(!is.logical(v) || length(v) != 1 || is.na(v)) stop(paste("argument", a, "must be T or F"))
	}
	by <- .time.string(by, "by")
	unit <- ""
	if(any(substring(by, 1, 1) == c("+", "-"))) step <- by
	else {
		unit <- .time.step.unit(by)
		if(!missing(week.align)) {
			if(unit != "wk") stop("argument week.align is for weekly sequences")
			days <- c("sun", "mon", "tue", "wed", "thu", "fri", "sat")
			w <- if(is.numeric(week.align)) days[week.align + 1]
				else days[pmatch(casefold(substring(week.align, 1, 3)), days)]
			if(length(w) != 1 || is.na(w)) stop("argument week.align must name a weekday or be 0-6")
			unit <- w
		}
		step <- paste("+", if(align.by) "a", round(k.by), unit, sep = "")
	}
	if(extend) {
		# Out to the unit boundaries at and around the ends.
		down <- sub("^[+]a?[0-9]*", "+a0", step)
		from <- timeRelative(from, down)
	}
	hol <- if(missing(holidays)) .time.no.holidays() else .time.holidays(holidays)
	# Months, quarters and years are counted from the first element, not
	# stepped from each to the next, so that the 31st does not drift to the
	# 29th after February.
	calendar <- any(unit == c("mth", "qtr", "yr")) && !align.by
	if(!missing(length.out)) {
		if(!missing(to)) stop("give either to or length.out, not both")
		if(!is.numeric(length.out) || length(length.out) != 1 || is.na(length.out) || length.out < 0)
			stop("argument length.out must be a number not below 0")
		if(length.out > .max.length("integer"))
			stop(paste("argument length.out is ", length.out, ", more than the ", .max.length("integer"),
				" times a timeDate holds", sep = ""))
		x <- if(calendar) .time.calendar.seq(from, NULL, as.integer(length.out), step, unit, k.by, hol)
			else .Call("time_rel_seq", from, from, as.integer(length.out), T, step, hol, .time.zone.list)
	}
	else {
		if(missing(to)) stop("give to or length.out")
		to <- .time.from.arg(to, "to", zone)
		if(extend && substring(step, 2, 2) != "a") {
			up <- timeRelative(to, sub("^[+]", "+a", step))
			if(length(up) && !is.na(up@.Data[[1]])) to <- up
		}
		else if(extend) to <- timeRelative(to, step)
		n <- .time.seq.size(from, to, step)
		if(n > .max.length("integer"))
			stop(paste("the sequence from ", as.character(from[1]), " to ", as.character(to[1]), " by ", by,
				" would have about ", signif(n, 3), " times, more than the ", .max.length("integer"),
				" a timeDate holds", sep = ""))
		# From a time to itself the sequence is that time.
		same <- length(to) && all(c(from@.Data[[1]][1], from@.Data[[2]][1]) == c(to@.Data[[1]][1], to@.Data[[2]][1]))
		x <- if(!is.na(same) && same) from[1]
			else if(calendar) .time.calendar.seq(from, to, NULL, step, unit, k.by, hol)
			else .Call("time_rel_seq", from, to, integer(1), F, step, hol, .time.zone.list)
	}
	if(!missing(format)) x@format <- .time.string(format, "format")
	x
}

# At most how many times a sequence from one time to another holds, by a
# step "+k unit" (its shortest length: 28 days a month ...); 0 for a step
# of another form.
.time.seq.size <- function(from, to, step)
{
	count <- sub("^[+-]a?", "", step)
	unit <- sub("^[0-9]*", "", count)
	if(nchar(unit) == nchar(count)) return(0)
	k <- as.numeric(substring(count, 1, nchar(count) - nchar(unit)))
	days <- c(ms = 1/86400000, sec = 1/86400, min = 1/1440, hr = 1/24, day = 1, wkd = 1, biz = 1, wk = 7,
		tdy = 10, mth = 28, qtr = 89, yr = 365, sun = 7, mon = 7, tue = 7, wed = 7, thu = 7, fri = 7,
		sat = 7)[unit]
	if(is.na(days) || is.na(k) || k < 1) return(0)
	span <- abs(as.numeric(to[1]) - as.numeric(from[1]))
	if(is.na(span)) return(0)
	floor(span/(k * days)) + 2
}

# A sequence by whole months, quarters or years: element k is the first
# element moved on by k steps at once (the day of the month kept, or the
# last day of a shorter month); the first element is the one the stepping
# routine gives, which the start setting decides.  With an end, the
# elements up to it.
.time.calendar.seq <- function(from, to, length.out, step, unit, k.by, hol)
{
	first <- .Call("time_rel_seq", from, from, as.integer(1), T, step, hol, .time.zone.list)
	if(is.null(to)) n <- length.out
	else {
		months <- c(mth = 1, qtr = 3, yr = 12)[[unit]] * k.by
		span <- (as.numeric(to@.Data[[1]][1]) - as.numeric(first@.Data[[1]][1])) / 28
		n <- max(0, floor(span / months) + 2)
	}
	if(n == 0) return(.Call("time_rel_seq", from, from, as.integer(0), T, step, hol, .time.zone.list))
	x <- first
	if(n > 1) {
		later <- timeRelative(first, paste("+", k.by * seq(length = n - 1), unit, sep = ""), holidays = hol)
		x <- .Call("time_rel_seq", from, from, as.integer(n), T, step, hol, .time.zone.list)
		x@.Data[[1]][-1] <- later@.Data[[1]]
		x@.Data[[2]][-1] <- later@.Data[[2]]
		x@.Data[[1]][1] <- first@.Data[[1]][1]
		x@.Data[[2]][1] <- first@.Data[[2]][1]
	}
	if(!is.null(to)) {
		keep <- x@.Data[[1]] < to@.Data[[1]][1] |
			(x@.Data[[1]] == to@.Data[[1]][1] & x@.Data[[2]] <= to@.Data[[2]][1])
		x <- x[keep]
	}
	x
}
