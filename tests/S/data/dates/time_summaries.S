# Summaries, comparisons and c() of time objects against exact references
# made with Python's datetime and zoneinfo (golden_time_summaries.py), in
# us/eastern on both sides of the 1998 daylight-time changes.
ref.days <- c(13973, 13974, 14177, NA, 14177, 13939)
ref.ms <- c(61200250, 59400000, 11710007, NA, 24000000, 39600001)
ref.local <- c("1998-04-04 12:00:00.250", "1998-04-05 12:30:00.000", "1998-10-24 23:15:10.007", NA, "1998-10-25 01:40:00.000", "1998-03-01 06:00:00.001")
ref.mean <- c("1998-06-18 06:53:02.052")
ref.mean2 <- c("1998-04-04 23:45:00.125")
ref.median <- c("1998-04-05 12:30:00.000")
ref.quantile <- c("1998-03-01 06:00:00.001", "1998-03-14 22:48:00.101", "1998-04-05 12:30:00.000", "1998-10-25 01:18:04.003", "1998-10-25 01:40:00.000")
ref.range <- c("1998-03-01 06:00:00.001", "1998-10-25 01:40:00.000")
ref.sort <- c("1998-03-01 06:00:00.001", "1998-04-04 12:00:00.250", "1998-04-05 12:30:00.000", "1998-10-24 23:15:10.007", "1998-10-25 01:40:00.000")
ref.after.cut <- c(F, T, T, NA, T, F)
ref.before.day <- c(T, T, F, NA, F, T)
ref.c.number <- c("1998-04-04 12:00:00.250", "1998-05-01 02:00:00.000", NA)
ref.span.days <- c(1, -2, NA, 10, 0)
ref.span.ms <- c(3723004, -5001, NA, 86399999, 10)
ref.span.mean.days <- c(2)
ref.span.mean.ms <- c(44129503)
ref.span.median.days <- c(0)
ref.span.median.ms <- c(45061507)
ref.span.quantile.days <- c(-2, 0, 0, 5, 10)
ref.span.quantile.ms <- c(-5001, -17280491, 45061507, 2233802, 86399999)
ref.span.range.days <- c(-2, 10)
ref.span.range.ms <- c(-5001, 86399999)
ref.span.c.days <- c(1, 1, 0, NA)
ref.span.c.ms <- c(3723004, 43200000, -21600000, NA)
ref.span.lt <- c(T, T, NA, F, T)
f <- "%Y-%02m-%02d %02H:%02M:%02S.%03N"
x <- timeDate(julian = ref.days, ms = ref.ms, zone = "us/eastern", format = f)
same <- function(a, b) identical(format(a), b) || identical(ifelse(is.na(b), "NA", b), format(a))
same(x, ref.local)
# Each summary is one timeDate with the format and zone of x.
m <- mean(x, na.rm = T)
c(class(m), m@format, m@time.zone)
c(same(m, ref.mean), same(mean(x[1:2]), ref.mean2), same(median(x, na.rm = T), ref.median))
same(quantile(x, c(0, 0.1, 0.5, 0.9, 1), na.rm = T), ref.quantile)
c(same(range(x, na.rm = T), ref.range), same(min(x, na.rm = T), ref.range[1]), same(max(x, na.rm = T), ref.range[2]))
same(sort(x), ref.sort)
# Without na.rm a missing element makes the result NA (quantile refuses).
c(is.na(mean(x)), is.na(median(x)), is.na(min(x)), is.na(mean(x[0])))
r <- try(quantile(x))
r <- try(quantile(x, 2, na.rm = T))
# Several objects and numbers together, as c joins them.
same(min(x[1:2], x[6], na.rm = T), ref.range[1])
# Comparisons: with times, with a string read in the zone of x, with day numbers.
identical(x > "4/5/1998 03:30", ref.after.cut)
identical(x < 14000.25, ref.before.day)
identical(14000.25 > x, ref.before.day)
(x == x[c(1, 1, 3, 3, 5, 5)])[c(1, 2, 5)]
r <- try(x < timeSpan(julian = 1, ms = 0))
r <- try(timeSpan(julian = 1, ms = 0) >= x)
r <- try(x < list(1))
# c: numbers are day numbers, NA a missing element, strings are read.
same(c(x[1], 14000.25, NA), ref.c.number)
format(c(x[1], "4/5/1998 03:30"))
r <- try(c(x, timeSpan(julian = 1, ms = 0)))
# Spans: of both signs, summarised the same way.
s <- timeSpan(julian = ref.span.days, ms = ref.span.ms)
pieces <- function(a, tag) identical(a@.Data[[1]], as.integer(get(paste(tag, "days", sep = ".")))) &&
	identical(a@.Data[[2]], as.integer(get(paste(tag, "ms", sep = "."))))
c(pieces(s, "ref.span"), pieces(mean(s, na.rm = T), "ref.span.mean"), pieces(median(s, na.rm = T), "ref.span.median"))
c(pieces(quantile(s, c(0, 0.3, 0.5, 0.8, 1), na.rm = T), "ref.span.quantile"),
	pieces(range(s, na.rm = T), "ref.span.range"), pieces(c(min(s, na.rm = T), max(s, na.rm = T)), "ref.span.range"))
c(class(mean(s, na.rm = T)), mean(s, na.rm = T)@format)
pieces(c(s[1], 1.5, -0.25, NA), "ref.span.c")
identical(s < 1.5, ref.span.lt)
mean(timeSpan(c("1d 2:00", "3d 4:00")))
# na.rm must be a flag; sum joins its objects as c does
r <- try(mean(x, na.rm = 3))
r <- try(range(x, na.rm = NA))
sum(s[1:2], 1.5, na.rm = T)@.Data
