# Calendar fields of points in time, read on the clock of each object's own
# zone: years, quarters, months, days of the month, weekdays, hours,
# minutes and seconds.

.time.fields <- function(x)
{
	if(!inherits(x, "timeDate")) .caller.stop("argument x must be a timeDate")
	value <- .Call("time_fields", x@.Data[[1]], x@.Data[[2]], .time.zone.of(x), .time.zone.list)
	names(value) <- c("month", "day", "year", "hour", "minute", "second", "ms", "weekday", "yday")
	value
}

years <- function(x)
.time.fields(x)$year

quarters <- function(x)
{
	q <- (.time.fields(x)$month - 1) %/% 3 + 1
	factor(c("1Q", "2Q", "3Q", "4Q")[q], levels = c("1Q", "2Q", "3Q", "4Q"))
}

months <- function(x)
factor(month.abb[.time.fields(x)$month], levels = month.abb)

days <- function(x)
.time.fields(x)$day

weekdays <- function(x)
{
	abb <- c("Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat")
	factor(abb[.time.fields(x)$weekday + 1], levels = abb)
}

hours <- function(x)
.time.fields(x)$hour

minutes <- function(x)
.time.fields(x)$minute

# Seconds with their milliseconds.
seconds <- function(x)
{
	f <- .time.fields(x)
	f$second + f$ms/1000
}
