# Arithmetic, rounding, summaries and conversions of time objects, and
# times made from calendar fields.
f <- "%Y-%02m-%02d %02H:%02M:%02S.%03N"
# 1998-07-04 03:00 GMT in us/eastern: local midnight of 3 July (daylight
# time) is 04:00 GMT; a local midnight stays as it is under ceiling.
x <- timeDate(julian = c(14064, 14064, NA), ms = c(10800000, 14400000, 0), zone = "us/eastern", format = f)
floor(x)@.Data
ceiling(x)@.Data
trunc(x)@.Data
d <- timeDate(julian = 10, ms = 0, format = f)
(d - 1.5)@.Data
(d + c(0.25, -0.25, NA))@.Data
(0.5 + d)@.Data
s <- timeSpan(julian = c(1, 0), ms = c(72000000, 36000000))
(s * 0.5)@.Data
(s / 0)@.Data
(2.5 * s)@.Data
(-s)@.Data
(timeSpan(julian = 0, ms = -1000) + timeSpan(julian = 0, ms = 2000))@.Data
# A date minus a date is a span, its signs normalised.
y <- timeDate(c("1/1/2000 00:00", "7/4/1998 03:30"), format = f)
(y - y[2:1])@.Data
(y[1] - s)@.Data
(s + y[1])@.Data
class(y[1] + s)
y[1] + s
r <- try(s - y[1])
class(y - y)
# Lengths recycle when one divides the other; an empty operand gives an empty result.
length(y[c(1, 2, 1, 2)] - y)
length(y[0] - y)
length(y[c(1, 2, 1, 2)] + s)
length(y[0] + s)
r <- try(y[c(1, 2, 1)] - y)
r <- try(y + y)
r <- try(y * 2.5)
r <- try(y + "a")
# Comparison by instants; spans with spans only.
y > y[1]
y == y[2:1]
s < timeSpan(julian = 1, ms = 0)
# c keeps the first object's format and zone; sort orders by instants.
z <- c(y, timeDate("1/1/1990", zone = "us/pacific"), y[1])
z
class(z)
sort(c(y, timeDate(julian = NA, ms = NA)))
sort(c(y, timeDate(julian = NA, ms = NA)), na.last = T)
r <- try(c(y, s))
range(z)
range(timeDate(julian = c(1, NA, 3), ms = c(0, 0, 0), format = f))
range(timeDate(julian = c(1, NA, 3), ms = c(0, 0, 0), format = f), na.rm = T)
range(y[0])@.Data
diff(z)
sum(s)
sum(c(s, timeSpan(julian = NA, ms = NA)))
sum(c(s, timeSpan(julian = NA, ms = NA)), na.rm = T)
sum(s[0])
# Day numbers with fractions both ways.
as.numeric(timeSpan(julian = -1, ms = -43200000))
as.numeric(y)
.Call("time_from_numeric", -1.5, "timeSpan")@.Data
.Call("time_from_numeric", -1.5, "timeDate")@.Data
.Call("time_from_numeric", c(0.99999999999, Inf, NA), "timeDate")@.Data
r <- try(.Call("time_from_numeric", 1.5, "Date"))
r <- try(.Call("time_from_numeric", 1, "timeDate"))
# Calendar fields in the object's zone: 04:00 GMT is the previous day in us/pacific.
p <- timeDate(julian = 14064, ms = 14400000, zone = "us/pacific")
.Call("time_to_month_day_year", p, .time.zone.list)
.Call("time_to_year_day", p, .time.zone.list)
.Call("time_to_hour_min_sec", p, .time.zone.list)
.Call("time_to_weekday", p, .time.zone.list)
r <- try(.Call("time_to_weekday", s, .time.zone.list))
# Times from fields: NA for impossible dates; the days around 1752.
timeCalendar(m = c(2, 9, 9, 2, 2), d = c(30, 14, 2, 29, 29), y = c(1998, 1752, 1752, 1600, 1700))@.Data
timeCalendar(m = 7, d = 4, y = 1998, h = c(12, 25), min = 30, zone = "us/eastern", format = f)
timeCalendar(d = 1:3, y = 2000)
r <- try(timeCalendar(m = 1.5))
r <- try(holiday.Easter("1999"))
r <- try(timeCalendar(m = 1, zone = "nowhere"))
.Call("time_from_month_day_index", 5, 1, -1, 1998:2000)
.Call("time_from_month_day_index", 6, 1, 5, 1998:2000)@.Data
.Call("time_from_hour_min_sec", c(23, 24), c(59, 0), c(60, 0), c(999, 0))@.Data
r <- try(.Call("time_from_month_day_year", 1, 1:2, 2000))
r <- try(.Call("time_from_month_day_index", 1.5, 1, 1, 2000))
# The same clock readings in another zone; the zone conversion routine
# reads GMT clock readings in the zone (12:00 in January is 17:00 GMT).
g <- timeDate("1/4/1998 12:00", format = "%02H:%02M %Z")
timeZoneConvert(g, "us/eastern")
timeZoneConvert(g, "us/eastern")@.Data
.Call("time_to_zone", g, "us/eastern", .time.zone.list)@.Data
r <- try(.Call("time_to_zone", g, "nowhere", .time.zone.list))
r <- try(.Call("time_to_zone", s, "utc", .time.zone.list))
# Easter in both calendars and the fixed-rule holidays.
holiday.Easter(c(1961, 2000, 2008, 1818, 2285, 1700, 1583))
holiday.GoodFriday(2024)
holiday.Memorial(1998:2000)
holiday.Thanksgiving(2026)
{
	cumsum(c(s, timeSpan(julian = c(NA, 1), ms = c(NA, 0))))
	.Call("time_from_month_day_index", 5:6, 1, -1, 2000)
}
