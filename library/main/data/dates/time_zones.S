# Time zones as S users name them: the zone list `.time.zone.list`, whose
# components are built-in zones ("timeZoneC", by their table name) or zones
# of the user's own ("timeZoneS", a standard offset and daylight periods).
# A user zone is added as a component: .time.zone.list$name <- timeZoneS(...)

# The zone a time object is shown in: its time.zone slot, "GMT" when empty.
.time.zone.of <- function(x)
if(length(x@time.zone)) x@time.zone[1] else "GMT"

timeZoneC <- function(name = "utc")
{
	if(!is.character(name) || length(name) != 1 || is.na(name))
		stop("argument name must be a single string")
	new("timeZoneC", name = name)
}

# The columns of a rule table, one row a period; kinds are 1 a fixed day of
# the month, 2 the last given weekday, 3 the weekday on or after the bound
# day, 4 the weekday on or before it (weekdays 0 = Sunday); times are
# seconds after local midnight in standard time.
.time.rule.columns <- c("first.year", "last.year", "daylight", "daylight.offset", "start.month",
	"start.kind", "start.day", "start.bound", "start.time", "end.month", "end.kind", "end.day",
	"end.bound", "end.time")

timeZoneS <- function(offset = 0, rules)
{
	if(!is.numeric(offset) || length(offset) != 1 || is.na(offset) || offset != round(offset))
		stop("argument offset must be a whole number of seconds")
	if(missing(rules)) rules <- matrix(integer(0), 0, 14)
	if(!is.matrix(rules) && !is.data.frame(rules))
		stop("argument rules must be a matrix or data frame of 14 columns")
	if(ncol(rules) != 14) stop("argument rules must have 14 columns, one row per daylight period")
	cols <- vector("list", 14)
	for(k in 1:14) {
		v <- if(is.data.frame(rules)) rules[[k]] else rules[, k]
		if(!is.numeric(v) || any(is.na(v)) || any(v != round(v)))
			stop("argument rules must hold whole numbers without NA")
		cols[[k]] <- as.integer(v)
	}
	kinds <- c(cols[[6]], cols[[11]])
	if(any(kinds < 1 | kinds > 4)) stop("rule kinds must be between 1 and 4")
	names(cols) <- .time.rule.columns
	rules <- data.frame(cols)
	if(ncol(rules) != 14) {
		# data.frame() of zero rows may drop the columns' names: keep 14.
		rules <- data.frame(matrix(integer(0), 0, 14))
		names(rules) <- .time.rule.columns
	}
	new("timeZoneS", offset = as.integer(offset), rules = rules)
}

# Made by hand: the classes are not yet known while the library is built.
.time.builtin.zones <- function(names)
{
	zones <- vector("list", length(names))
	for(i in seq(along = names)) {
		z <- list(name = as.vector(names[i]))
		class(z) <- "timeZoneC"
		zones[[i]] <- z
	}
	names(zones) <- names(names)
	zones
}

print.timeZoneC <- function(x, ...)
{
	cat("Built-in time zone", x@name, "\n")
	invisible(x)
}

print.timeZoneS <- function(x, ...)
{
	cat("Time zone at", x@offset, "seconds from GMT with", nrow(x@rules), "daylight periods\n")
	if(nrow(x@rules)) print(x@rules)
	invisible(x)
}

# One component for every built-in zone under its table name, and the
# names S users know for the same records.
.time.zone.list <- .time.builtin.zones(c(
	"newzealand" = "newzealand", "st/newzealand" = "st/newzealand", "st/caroline" = "st/caroline",
	"st/eaustralia" = "st/eaustralia", "aust/nsw" = "aust/nsw", "aust/tasmania" = "aust/tasmania",
	"aust/victoria" = "aust/victoria", "st/caustralia" = "st/caustralia", "aust/south" = "aust/south",
	"st/japan" = "st/japan", "st/china" = "st/china", "aust/western" = "aust/western",
	"hongkong" = "hongkong", "singapore" = "singapore", "st/saigon" = "st/saigon",
	"st/kazakh" = "st/kazakh", "st/pakistan" = "st/pakistan", "st/caspian" = "st/caspian",
	"st/moscow" = "st/moscow", "st/eeurope" = "st/eeurope", "europe/east" = "europe/east",
	"st/ceurope" = "st/ceurope", "europe/central" = "europe/central", "utc" = "utc",
	"britain" = "britain", "europe/west" = "europe/west", "st/azores" = "st/azores",
	"st/oscar" = "st/oscar", "st/wgreenland" = "st/wgreenland",
	"can/newfoundland" = "can/newfoundland", "can/atlantic" = "can/atlantic",
	"st/atlantic" = "st/atlantic", "us/eastern" = "us/eastern", "can/eastern" = "can/eastern",
	"st/eastern" = "st/eastern", "us/central" = "us/central", "can/central" = "can/central",
	"st/central" = "st/central", "us/mountain" = "us/mountain", "can/mountain" = "can/mountain",
	"st/mountain" = "st/mountain", "us/pacific" = "us/pacific", "can/pacific" = "can/pacific",
	"st/pacific" = "st/pacific", "us/alaska" = "us/alaska", "can/yukon" = "can/yukon",
	"st/alaska" = "st/alaska", "us/hawaii" = "us/hawaii", "st/hawaii" = "st/hawaii",
	"st/samoa" = "st/samoa", "GMT" = "utc", "UTC" = "utc", "US/Eastern" = "us/eastern",
	"US/Central" = "us/central", "US/Mountain" = "us/mountain", "US/Pacific" = "us/pacific",
	"US/Alaska" = "us/alaska", "US/Hawaii" = "us/hawaii", "EST5EDT" = "us/eastern",
	"CST6CDT" = "us/central", "MST7MDT" = "us/mountain", "PST8PDT" = "us/pacific",
	"Europe/London" = "britain", "NZ" = "newzealand", "Hongkong" = "hongkong",
	"Singapore" = "singapore", "Japan" = "st/japan"))
