# Time differences (timeSpan): days and milliseconds of one sign, made from
# text through span formats or from day counts and milliseconds, shown
# through a span format.

timeSpan <- function(charvec, in.format, format, julian, ms)
{
	if(missing(format)) format <- "%dd %Hh %Mm %Ss %NMS"
	format <- .time.string(format, "format")
	if(!missing(charvec)) {
		if(!missing(julian) || !missing(ms)) stop("give charvec or julian and ms, not both")
		if(!is.character(charvec)) stop("argument charvec must be character")
		charvec <- as.vector(charvec)
		if(missing(in.format)) data <- .tspan.read(charvec)
		else data <- .Call("tspan_from_string", charvec, .time.string(in.format, "in.format"))
	}
	else {
		total <- .time.total.ms(julian, ms, missing(julian), missing(ms))
		# Days toward zero, so ms has the sign of the days.
		days <- sign(total) * floor(abs(total)/86400000)
		data <- .time.pieces(days, total - 86400000 * days)
	}
	new("timeSpan", .Data = data, format = format)
}

# Spans as text by default: days and a clock time ("2d 3:00:00", "3"), or
# parts each with its unit as spans print ("3d 6h", "30m", "20d 0h 0m 0s
# 0MS").  The (days, ms) list.
.tspan.read <- function(text)
{
	data <- .Call("tspan_from_string", text, "%d[d] [%H[:%M[:%S[.%N]]]]")
	# Text without a digit is no span: the units form would read it as 0.
	again <- is.na(data[[1]]) & !is.na(text) & regexpr("[0-9]", text) > 0
	if(any(again)) {
		units <- .Call("tspan_from_string", text[again], "[%dd] [%Hh] [%Mm] [%Ss] [%NMS]")
		data[[1]][again] <- units[[1]]
		data[[2]][again] <- units[[2]]
	}
	data
}

format.timeSpan <- function(x, ...)
.Call("tspan_to_string", x@.Data[[1]], x@.Data[[2]], x@format)

as.character.timeSpan <- function(x)
format.timeSpan(x)

print.timeSpan <- function(x, ...)
.time.print(x, "timeSpan(0)")

length.timeSpan <- function(x)
length(x@.Data[[1]])

"[.timeSpan" <- function(x, i)
.time.subset(x, i)

"[<-.timeSpan" <- function(x, i, value)
if(missing(i)) .time.replace(x, value = value, frame = sys.parent()) else .time.replace(x, i, value, sys.parent())
