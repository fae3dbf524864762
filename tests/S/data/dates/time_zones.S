# The zone list: built-in zones by table name and by the names users know,
# user zones with their own daylight periods, and lookups that must fail.
length(.time.zone.list)
.time.zone.list$"US/Eastern"
# us/eastern around the 1990 changes, compared in local standard time.
e <- timeDate(julian = c(11048, 11048, 11258, 11258), ms = c(25140000, 25200000, 18000000, 21600000),
	zone = "us/eastern", format = "%Y-%02m-%02d %02H:%02M %Z")
e
format(timeDate(julian = e@.Data[[1]], ms = e@.Data[[2]], zone = "EST5EDT", format = "%02H:%02M"))
# Southern rules: January is daylight time in newzealand, June standard.
nz <- timeDate(julian = c(12798, 12949), ms = c(0, 0), zone = "newzealand", format = "%02m/%02d %02H:%02M")
nz
# singapore: GMT+7:30 all year up to 1981, +7:30 to May 1982, +8 after.
timeDate(julian = c(7305, 8035, 8156, 8401), ms = c(0, 0, 0, 0), zone = "singapore",
	format = "%Y-%02m-%02d %02H:%02M")
timeDate(julian = c(14064, 14610), ms = c(0, 0), zone = "st/eastern", format = "%02H:%02M")
# A zone of the user's: +1 hour, daylight +30 minutes; the second row
# covers 1998 too and, being later, decides it (no daylight time).
zl <- .time.zone.list
zl$mars <- timeZoneS(3600, rbind(c(-1, -1, 1, 1800, 3, 2, 0, 1, 7200, 10, 2, 0, 1, 7200),
	c(1998, 1998, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0)))
zl$fixed <- timeZoneS(-9000)
zl$narrow <- new("timeZoneS", offset = 0, rules = data.frame(matrix(1, 1, 13)))
zl$plain <- list(name = "utc")
.time.zone.list <- zl
zl$mars
m <- timeDate(c("7/4/1997 12:00", "1/4/1997 12:00", "7/4/1998 12:00"), zone = "mars",
	format = "%02H:%02M %Z")
m@.Data[[2]]/60000
m
timeDate("7/4/1998 12:00", zone = "fixed")@.Data[[2]]/60000
for(z in c("narrow", "plain", "nowhere", paste(rep("us/eastern", 5), collapse = "")))
	print(.Call("time_zone_known", z, .time.zone.list))
# A zone name is matched whole or by a unique beginning.
.Call("time_zone_known", "newz", .time.zone.list)
.Call("time_zone_known", "us/", .time.zone.list)
r <- try(timeZoneS(0, matrix(1, 1, 13)))
r <- try(timeZoneS(0, rbind(c(-1, -1, 1, 3600, 3, 5, 0, 1, 7200, 10, 2, 0, 1, 7200))))
r <- try(timeZoneS(1.5))
r <- try(timeZoneC(c("a", "b")))
r <- try(timeDate("1/1/2000", zone = "narrow"))
