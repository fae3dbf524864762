# Elements of time objects replaced: the class, format and zone stay, values
# come as time objects, strings (read in the object's zone) or NA, and
# growth beyond the end leaves NA between, as in vectors.
d <- data.frame(n = 1:3)
d$when <- timeDate(c("1/1/1999", "3/4/2000", "5/6/2001"))
d$when[2] <- timeDate("1/2/1999")
d[3, "when"] <- timeDate("12/31/1999 23:59:59")
d
class(d$when)
x <- timeDate(c("1/1/1999 12:00", "3/4/2000 12:00"), format = "%d %b %Y %02H:%02M", zone = "EST")
x[4] <- "6/7/2002 08:30"
x
c(x@format, x@time.zone)
x[c(T, F)] <- NA
x
x[] <- timeDate("2/2/2002 12:00", zone = "EST")
x
s <- timeSpan(c("1d", "2d"))
s[3] <- timeSpan("3d 4:00:00")
s[-3] <- s[1]
s
# A time object of the other class is refused.
try(x[1] <- timeSpan("1d"))
try(s[1] <- timeDate("1/1/1999"))
