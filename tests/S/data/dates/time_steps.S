# Relative time steps and sequences of times on the zone's clock.
f <- "%a %Y-%02m-%02d %02H:%02M:%02S"
at <- function(text, zone = "GMT") timeDate(text, in.format = "%Y-%m-%d %H:%M:%S", format = f, zone = zone)
# One table of steps: start, relative time, and the result beside it
# (NA where the step must fail).
steps <- rbind(
	c("1999-01-31 10:00:00", "+1mth"), c("2000-03-31 10:00:00", "-1mth"),
	c("1999-03-15 10:00:00", "+a1mth"), c("1999-04-01 00:00:00", "+a1mth"),
	c("1999-03-15 10:00:00", "-a1mth"), c("1999-03-15 10:00:00", "+a0mth"),
	c("1999-02-15 00:00:00", "+a1qtr"), c("1999-04-01 00:00:00", "-a1qtr"),
	c("1999-02-15 00:00:00", "+a3qtr"), c("1995-06-01 00:00:00", "+a10yr"),
	c("2000-01-01 00:00:00", "-a10yr"), c("2000-02-29 08:00:00", "+1yr"),
	c("1999-07-02 09:00:00", "+1biz"), c("1999-07-03 09:00:00", "+a0biz"),
	c("1999-07-06 10:00:00", "+a0biz"), c("1999-07-02 09:00:00", "+2fri"),
	c("1999-07-04 09:00:00", "+1sun"), c("1999-07-01 10:07:30", "+a15min"),
	c("1999-07-01 10:07:30", "+a7min"), c("1999-07-01 10:07:30", "+a0ms"),
	c("1999-07-01 23:00:00", "+a1day"), c("1999-06-10 00:00:00", "+a30day"),
	c("1999-01-05 00:00:00", "+1tdy"), c("1999-01-25 00:00:00", "+1tdy"),
	c("1999-01-01 00:00:00", "-1tdy"), c("1999-07-01 10:00:00", "+1day -1hr"),
	c("1999-07-01 10:00:00", "+a1wkd +3hr"), c("1999-07-01 10:00:00", "+1xyz"),
	c("1999-07-01 10:00:00", "1day"), c("1999-07-01 10:00:00", "+day"),
	c("1999-07-01 10:00:00", "+2wk"), c("1999-07-01 10:00:00", "+a1wk"),
	c("1999-12-31 23:59:59", "+1sec"), c("1999-07-01 10:00:00", "-a6hr"))
r <- timeRelative(at(steps[, 1]), steps[, 2])
data.frame(start = steps[, 1], by = steps[, 2], result = format(r))
# Business days skip the holiday list: Monday 5 July 1999 is a holiday.
hol <- timeDate("7/5/1999")
format(timeRelative(at("1999-07-02 09:00:00"), c("+1biz", "+2biz"), holidays = hol))
# In us/eastern the step keeps the local clock across the change of 1999.
e <- at("1999-04-03 12:00:00", "us/eastern")
timeRelative(e, "+1day")
(timeRelative(e, "+1day") - e)@.Data
timeRelative(e, "+1mth", align.by = T)
# Lengths recycle; NA times give NA.
timeRelative(at(c("1999-01-01 00:00:00", "1999-06-01 00:00:00")), c("+1day", "+1mth", "+1yr", "+1qtr"))
timeRelative(timeDate(c("1/1/1999", NA)), "+1day")
r <- try(timeRelative(at("1999-01-01 00:00:00")[1:2], c("+1day", "+1mth", "+1yr")))
r <- try(timeRelative(1, "+1day"))
r <- try(timeRelative(at("1999-01-01 00:00:00"), "+1day", holidays = 3))
# Sequences: with the start aligned by default, a Saturday start of a
# business-day sequence gives the Monday after it first.
timeSeqStartAlign()
timeSeq(at("1999-07-03 00:00:00"), by = "bizdays", length.out = 3)
timeSeq(at("2000-03-31 00:00:00"), by = "months", length.out = 3)
timeSeq(at("1999-03-15 10:00:00"), by = "months", align.by = T, length.out = 3)
timeSeq("1/1/1999", "1/5/1999")
timeSeq("1/1/1999", timeDate("1/4/1999 12:00"), format = "%d %b")
timeSeq("1/5/1999", "1/1/1999", by = "-1day")
length(timeSeq("1/1/1999", "1/1/1999"))
timeSeq("1/1/1999", "1/1/1999", by = "+a1day")
timeSeq("1/1/1999", "12/31/1999", by = "quarters")
timeSeq("1/1/1999", "2/1/1999", by = "weeks", week.align = "Mon")
timeSeq("1/1/1999", by = "years", k.by = 25, length.out = 3)
timeSeq("1/1/1999", by = "days", length.out = 0)
# extend: out to the unit boundaries around both ends.
timeSeq(timeDate("1/1/1999 10:00"), timeDate("1/4/1999 10:00"), extend = T)
timeSeq(timeDate("2/15/1999"), timeDate("5/15/1999"), by = "months", extend = T)
timeSeqStartAlign(F)
timeSeq(at("1999-07-03 00:00:00"), by = "bizdays", length.out = 3)
timeSeq(at("2000-03-31 00:00:00"), by = "months", length.out = 3)
length(timeSeq("1/1/1999", "1/1/1999"))
r <- try(timeSeq("1/1/1999", by = "+0day", length.out = 3))
timeSeqStartAlign(NA)
timeSeqStartAlign(T)
r <- try(timeSeq("1/1/1999", by = "+0day", length.out = 3))
r <- try(timeSeq("1/1/1999", by = "+a0day", length.out = 3))
r <- try(timeSeq("1/1/1999", "1/5/1999", by = "-1day"))
r <- try(timeSeq("1/1/1999", by = "fortnights", length.out = 2))
r <- try(timeSeq("1/1/1999", "1/5/1999", length.out = 2))
r <- try(timeSeq("1/1/1999", by = "days", length.out = -1))
# More times than a timeDate holds are refused before any is made.
r <- try(timeSeq("1/1/1960", "1/1/2500", by = "seconds"))
r <- try(timeSeq("1/1/1960", "1/1/1961", by = "+2ms"))
r <- try(timeSeq("1/1/1960", by = "seconds", length.out = 1e9))
r <- try(timeSeq("1/1/1999", timeDate(julian = NA, ms = NA)))
# From a day to itself: that one day, whatever the start setting; months
# from the end of a month keep to the last day of each month.
timeSeqStartAlign(T)
timeSeq(timeDate("1/1/1999"), timeDate("1/1/1999"), by = "days")
timeSeq("1/31/2000", "6/30/2000", by = "months")
timeSeq("1/31/2000", by = "months", length.out = 4)
timeSeq("1/30/2000", by = "months", length.out = 3)
timeSeq("8/31/1999", "2/29/2000", by = "months", k.by = 2)
timeSeqStartAlign(F)
timeSeq(timeDate("1/1/1999"), timeDate("1/1/1999"), by = "days")
timeSeq("1/31/2000", by = "months", length.out = 4)
timeSeqStartAlign(T)
{
	timeSeq(c("1/1/1999", "1/2/1999"), by = "days", length.out = 2)
}
