# The classes of points in time and of time differences: .Data holds the
# day numbers from 1960-01-01 and the milliseconds of the day, both in GMT
# for a timeDate; format is the output format, time.zone the zone shown.
"C#timeDate" <- list(c("list", "character", "character"), list(), F, NULL,
	list(list(integer(0), integer(0)), "%02m/%02d/%Y %02H:%02M:%02S.%03N", "GMT"), T, character(0),
	c(".Data", "format", "time.zone"))
"C#timeSpan" <- list(c("list", "character"), list(), F, NULL,
	list(list(integer(0), integer(0)), "%dd %Hh %Mm %Ss %NMS"), T, character(0), c(".Data", "format"))
# The components of the zone list: a built-in zone by its table name, and
# a zone of the user's, its standard offset in seconds east of GMT and its
# daylight periods as a data frame of 14 integer columns, one row a period.
"C#timeZoneC" <- list(c("character"), list(), F, NULL, list("utc"), T, character(0), c("name"))
"C#timeZoneS" <- list(c("integer", "data.frame"), list(), F, NULL, list(integer(1), NULL), T, character(0),
	c("offset", "rules"))
