# Points in time (timeDate): made from text through input formats or from
# day numbers and milliseconds, shown through output formats in a time zone,
# with the time options (names of months and days, am/pm, century, zone).

# An option of the time functions, or its default when it is not set.
.time.option <- function(name, default)
{
	value <- options()[[name]]
	if(is.null(value)) default else value
}

# The names and settings that formats read and write.
.time.options <- function()
list(month.name = month.name, month.abb = month.abb,
	day.name = c("Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"),
	day.abb = c("Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"), am.pm = c("AM", "PM"),
	century = 1930, zone = .time.option("time.zone", "GMT"))

# A single string argument, else an error naming it.
.time.string <- function(value, name)
{
	if(!is.character(value) || length(value) != 1 || is.na(value))
		.caller.stop(paste("argument", name, "must be a single string"))
	as.vector(value)
}

# The milliseconds of days and milliseconds given as numbers, recycled and
# rounded to whole milliseconds.
.time.total.ms <- function(julian, ms, no.julian, no.ms)
{
	if(no.julian) julian <- integer(0)
	if(no.ms) ms <- 0
	if(!is.numeric(julian) && !all(is.na(julian))) .caller.stop("argument julian must be numeric")
	if(!is.numeric(ms) && !all(is.na(ms))) .caller.stop("argument ms must be numeric")
	n <- if(length(julian)) max(length(julian), length(ms)) else 0
	floor(rep(as.double(julian), length = n) * 86400000 + rep(as.double(ms), length = n) + 0.5)
}

# The .Data of a time object: NA together in both, and for days beyond
# the integers.
.time.pieces <- function(days, ms)
{
	bad <- is.na(days) | is.na(ms) | abs(days) > 2147483647
	days[bad] <- NA
	ms[bad] <- NA
	list(as.integer(days), as.integer(ms))
}

timeDate <- function(charvec, in.format, format, zone, julian, ms)
{
	if(missing(zone)) zone <- .time.option("time.zone", "GMT")
	zone <- .time.string(zone, "zone")
	if(!.Call("time_zone_known", zone, .time.zone.list)) stop(paste("unknown time zone", zone))
	if(missing(format)) format <- .time.option("time.out.format", "%02m/%02d/%Y %02H:%02M:%02S.%03N")
	format <- .time.string(format, "format")
	if(!missing(charvec)) {
		if(!missing(julian) || !missing(ms)) stop("give charvec or julian and ms, not both")
		if(!is.character(charvec)) stop("argument charvec must be character")
		if(missing(in.format))
			in.format <- .time.option("time.in.format", "%m/%d/%y [%H[:%M[:%S[.%N]]]]")
		in.format <- .time.string(in.format, "in.format")
		opts <- .time.options()
		opts$zone <- zone
		# Names and dimensions are not kept: the strings alone are read.
		data <- .Call("time_from_string", as.vector(charvec), in.format, zone, opts, .time.zone.list)
	}
	else {
		total <- .time.total.ms(julian, ms, missing(julian), missing(ms))
		# Days by floor, so 0 <= ms < 86400000.
		days <- floor(total/86400000)
		data <- .time.pieces(days, total - 86400000 * days)
	}
	new("timeDate", .Data = data, format = format, time.zone = zone)
}

format.timeDate <- function(x, ...)
.Call("time_to_string", x@.Data[[1]], x@.Data[[2]], x@format, .time.zone.of(x), .time.options(),
	.time.zone.list)

as.character.timeDate <- function(x)
format.timeDate(x)

# Shared by timeDate and timeSpan: both hold days and milliseconds in .Data.
.time.print <- function(x, empty)
{
	if(length(x@.Data[[1]]) == 0) cat(empty, "\n", sep = "")
	else print(format(x), quote = F)
	invisible(x)
}

.time.subset <- function(x, i)
{
	x@.Data <- list(x@.Data[[1]][i], x@.Data[[2]][i])
	x
}

# x with the elements i (all when i is missing) given the values of value,
# which are recycled; a time object of the other class is refused, numbers
# and strings are taken as .time.as takes them.  Elements put beyond the
# end lengthen x, with NA between, as vector replacement does.
.time.replace <- function(x, i, value, frame)
{
	if(!.time.is(value)) value <- .time.as(value, x, "replacement", frame)
	else if(class(value) != class(x))
		.time.fail(paste("cannot replace elements of a", class(x), "by a", class(value)), frame)
	days <- x@.Data[[1]]
	ms <- x@.Data[[2]]
	if(missing(i)) {
		days[] <- value@.Data[[1]]
		ms[] <- value@.Data[[2]]
	}
	else {
		days[i] <- value@.Data[[1]]
		ms[i] <- value@.Data[[2]]
	}
	x@.Data <- list(days, ms)
	x
}

print.timeDate <- function(x, ...)
.time.print(x, "timeDate(0)")

length.timeDate <- function(x)
length(x@.Data[[1]])

"[.timeDate" <- function(x, i)
.time.subset(x, i)

"[<-.timeDate" <- function(x, i, value)
if(missing(i)) .time.replace(x, value = value, frame = sys.parent()) else .time.replace(x, i, value, sys.parent())
