# Points in time from text and back: input formats with optional groups,
# month names and am/pm, impossible dates and times as NA, zones.
x <- timeDate(c("1/2/2021 10:30", "7/4/1998", "7/4/98", "2/30/1998", NA, "NA", "4/31/1998 1:00",
	"1/1/2000 25:00", "12/31/1999 23:59:59.5", " 2/29/2000 ", "2/29/1900", "2/29/2100"))
x
length(x)
x@.Data
as.character(x[1:2])
timeDate("1/2/2021 10:30", format = "%b %d %Y %I:%M %p")
timeDate("1/2/2021 00:30", format = "%A %B %3d, %Y at %I:%M %p (day %03D, quarter %Q)")
timeDate(c("4 Jul 1998 1:15 PM", "4 july 1998 12:15 am", "4 Ju 1998 1:15 PM"),
	in.format = "%d %m %Y %H:%M %p", format = "%Y-%02m-%02d %02H:%02M")
timeDate(c("10:30", "10:30:15", "10:30:"), in.format = "%H:%M[:%S]", format = "hh:mm:ss")
timeDate(c("7/4/98", "1/1/29", "1/1/30"), in.format = "mm/dd/yy", format = "month day year")
timeDate(julian = c(0, 1, NA, -1), ms = c(1500, 86400000), format = "%Y-%02m-%02d %02H:%02M:%02S.%03N")
# Across the 1752 change: 2 September (Julian) is followed by 14 September.
timeDate(julian = c(-75715, -75714, -75713), format = "%d %b %Y")
# US/Eastern: noon in daylight time is 16:00 GMT, in standard time 17:00.
e <- timeDate(c("7/4/1998 12:00", "1/4/1998 12:00"), zone = "US/Eastern", format = "%02H:%02M %Z")
e@.Data[[2]]/3600000
e
timeDate(c("7/4/1998 12:00 us/central", "7/4/1998 12:00 nowhere"), in.format = "%m/%d/%Y %H:%M %Z",
	format = "%02H:%02M")@.Data[[2]]/3600000
timeDate(character(0))
# Named strings, as sapply gives them, and a matrix of strings are read as
# the strings they hold.
timeDate(sapply(c(first = "x", second = "y"), function(k) "3/4/2024 10:30"))
timeDate(matrix(c("1/1/2000", "2/1/2000"), 1))
timeSpan(c(a = "1d 2:00", b = "3"))
timeRelative(timeDate("1/31/2024"), c(step = "+1mth"))
timeDate("1/1/2000", zone = c(z = "GMT"), format = c(f = "%Y"))
timeDate(c("1/2/2021", "x"), in.format = "%m/%d/%Y %I")
r <- try(timeDate("1/2/2021", in.format = "hello"))
r <- try(timeDate("1/2/2021", format = c("a", "b")))
r <- try(timeDate(1))
r <- try(timeDate(julian = "a"))
r <- try(timeSpan(julian = 1, ms = "x"))
r <- try(timeSeq("1/1/2021", to = 5))
r <- try(timeDate("1/2/2021", zone = "Mars/Olympus"))
r <- try(print(timeDate("1/2/2021", format = "%m/%d/%")))
