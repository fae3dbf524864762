# Spreadsheet day numbers of timeDate objects and back, in both systems:
# mode 0 counts from 30 December 1899; mode 1 from 1 January 1900 as day 1,
# with a day 60 for the 29 February 1900 the calendar lacks.
tm <- timeDate(c("01/01/1960 00:00", "01/01/1960 12:00", "01/01/1900", "02/28/1900", "03/01/1900", NA))
.Call("time_to_datenum", tm, 0, .time.zone.list)
.Call("time_to_datenum", tm, 1, .time.zone.list)
# Back: 60 and anything below 1 are no day in mode 1.
back <- .Call("time_from_datenum", c(59, 60, 61, 0.5, 21916.25, NA, Inf), 1)
back@.Data
back <- .Call("time_from_datenum", c(59, 60, 61, 0.5, 21916.25, 2.75, -1.5), 0)
back@.Data
# A time is counted on its zone's calendar: 02:00 GMT is 21:00 the day
# before five hours west of GMT.
west <- timeDate("01/02/2020 02:00")
west@time.zone <- "EST"
round(.Call("time_to_datenum", west, 0, .time.zone.list) - 43831 - 21/24, 9)
# A zone the list does not know leaves the times in GMT.
west@time.zone <- "Nowhere/Atlantis"
round(.Call("time_to_datenum", west, 0, .time.zone.list) - 43832 - 2/24, 9)
# Integer input is refused, not read as bits of doubles.
inherits(try(.Call("time_from_datenum", c(1, 2), 0), silent = T), "Error")
