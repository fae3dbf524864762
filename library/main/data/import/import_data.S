# Importing and exporting data frames through the compiled import engine:
# importData and exportData in one call, openData / readNextDataRows /
# writeNextDataRows / closeData for block-wise work, getDataInfo, and the
# file-type lists and tests a front end fills its dialogs from.

# The frame of the user's call: the nearest caller that is neither one of
# these helpers (their names begin with a full stop) nor eval.  Errors are
# raised there, so that they name importData, exportData or openData and
# not the helper that found the fault.
.import.caller <- function()
.caller.frame()

.import.stop <- function(message)
eval(call("stop", message), local = .import.caller())

# Evaluates a call of a compiled routine, its arguments given as values, in
# the frame of the user's call, where an error it raises names that call.
.import.call <- function(expr)
eval(expr, local = .import.caller())

# A text argument of length 1 (NA not allowed).
.import.text <- function(x, what)
{
	if(!is.character(x) || length(x) != 1 || is.na(x))
		.import.stop(paste("argument", what, "must be a single character string"))
	x
}

.import.number <- function(x, what)
{
	if(!is.numeric(x) || length(x) != 1 || is.na(x))
		.import.stop(paste("argument", what, "must be a single number"))
	as.integer(x)
}

.import.flag <- function(x, what)
{
	if(!is.logical(x) || length(x) != 1 || is.na(x))
		.import.stop(paste("argument", what, "must be TRUE or FALSE"))
	x
}

# The selection statement and keep flag of keep or drop (names or numbers).
.import.select <- function(keep, drop, missing.keep, missing.drop)
{
	if(!missing.keep && !missing.drop) .import.stop("give keep or drop, not both")
	if(!missing.keep) return(list(paste(as.character(keep), collapse = " "), 1))
	if(!missing.drop) return(list(paste(as.character(drop), collapse = " "), 0))
	list("", 0)
}

# Arguments of ... that no formal argument takes are errors naming them.
.import.no.extra <- function(extra, fun)
{
	if(length(extra)) {
		tags <- names(extra)
		if(is.null(tags)) tags <- rep("", length(extra))
		tags[tags == ""] <- "(unnamed)"
		.import.stop(paste("unknown argument", tags[1], "in", fun))
	}
}

# A timeDate from spreadsheet day numbers (days from 1899-12-30, GMT).
.import.time <- function(x)
.Call("time_from_datenum", as.double(x), 0)

# The input format of dates in text sources: the argument, else the option
# time.in.format; the system's default input format counts as none ("").
.import.time.format <- function(format)
{
	if(is.null(format)) format <- options()$time.in.format
	if(is.null(format)) return("")
	format <- .import.text(format, "time.in.format")
	if(format == "[%m[/][.]%d[/][,]%y] [%H[:%M[:%S[.%N]]][%p][[(]%3Z[)]]]") "" else format
}

# The data frame of a block the engine read: its columns, their names and
# maybe the row-names column.
.import.frame <- function(value)
{
	n <- length(value)
	tags <- names(value)
	rn <- NULL
	if(length(tags) && tags[n] == "RowNames") {
		rn <- as.character(value[[n]])
		n <- n - 1
	}
	labels <- value[[n]]
	cols <- list()
	nrows <- length(rn)
	for(i in seq(length = n - 1)) {
		x <- value[[i]]
		if(!is.null(attr(x, "spreadsheet.days"))) {
			# The output format the engine found for dates and times, if any.
			format <- attr(x, "spreadsheet.format")
			x <- .import.time(as.vector(x))
			if(!is.null(format)) x@format <- format
		}
		cols[[i]] <- x
		nrows <- length(x)
	}
	names(cols) <- labels
	if(is.null(rn)) rn <- as.character(seq(length = nrows))
	attr(cols, "row.names") <- rn
	class(cols) <- "data.frame"
	cols
}

.import.open <- function(file, type, rowsToRead, keep, drop, colNames, format, delimiter,
	startCol, endCol, startRow, endRow, pageNumber, colNameRow, rowNameCol,
	stringsAsFactors, sortFactorLevels, valueLabelAsNumber, centuryCutoff,
	separateDelimiters, filter, odbcConnection, odbcSqlQuery, server, user,
	password, database, table, time.in.format, decimalPoint, thousandsSeparator,
	missing.keep, missing.drop)
{
	select <- .import.select(keep, drop, missing.keep, missing.drop)
	time.in.format <- .import.time.format(time.in.format)
	if(time.in.format != "") .Call("ImportTimeOptions", .time.options())
	a <- list(.import.text(file, "file"), .import.text(type, "type"),
		.import.number(rowsToRead, "rowsToRead"), .import.number(startCol, "startCol"),
		.import.number(endCol, "endCol"), .import.number(colNameRow, "colNameRow"),
		.import.number(startRow, "startRow"), .import.number(endRow, "endRow"),
		.import.number(pageNumber, "pageNumber"),
		paste(as.character(colNames), collapse = " "), .import.text(format, "format"),
		.import.text(delimiter, "delimiter"), .import.text(filter, "filter"),
		.import.text(odbcConnection, "odbcConnection"), .import.text(odbcSqlQuery, "odbcSqlQuery"),
		select[[1]], select[[2]], .import.number(rowNameCol, "rowNameCol"),
		.import.text(server, "server"), .import.text(user, "user"),
		.import.text(password, "password"), .import.text(table, "table"),
		.import.text(database, "database"), .import.flag(stringsAsFactors, "stringsAsFactors"),
		.import.flag(sortFactorLevels, "sortFactorLevels"),
		.import.flag(valueLabelAsNumber, "valueLabelAsNumber"),
		.import.number(centuryCutoff, "centuryCutoff"), 0,
		as.integer(.import.flag(separateDelimiters, "separateDelimiters")),
		time.in.format, 1,
		.import.text(decimalPoint, "decimalPoint"),
		.import.text(thousandsSeparator, "thousandsSeparator"), "GMT")
	.import.call(substitute(.Call("OpenOrImportData31", a[[1]], a[[2]], a[[3]], a[[4]], a[[5]],
		a[[6]], a[[7]], a[[8]], a[[9]], a[[10]], a[[11]], a[[12]], a[[13]], a[[14]],
		a[[15]], a[[16]], a[[17]], a[[18]], a[[19]], a[[20]], a[[21]], a[[22]], a[[23]],
		a[[24]], a[[25]], a[[26]], a[[27]], a[[28]], a[[29]], a[[30]], a[[31]], a[[32]],
		a[[33]], a[[34]]), list(a = a)))
}

importData <- function(file, type = "", keep, drop, colNames, format, delimiter, startCol = 1,
	endCol = -1, startRow = 1, endRow = -1, pageNumber = 1, colNameRow = 1, rowNameCol,
	stringsAsFactors = T, sortFactorLevels = F, valueLabelAsNumber = F, centuryCutoff = 1930,
	separateDelimiters = F, filter = "", odbcConnection, odbcSqlQuery, server, user, password,
	database, table, time.in.format, decimalPoint = ".", thousandsSeparator = "")
{
	# One reader of the arguments: the block-wise opening with no blocks.
	call <- match.call()
	call[[1]] <- as.name(".open.for.read")
	call$rowsToRead <- 0
	value <- eval(call, sys.parent())
	if(!is.list(value) || length(value) == 0) return(value)
	.import.frame(value)
}

# The columns of a data frame as the engine writes them: numbers as
# doubles, texts (factors as their level texts) and times as
# spreadsheet day numbers, with one kind code each (logicals as doubles,
# written as TRUE and FALSE).  Every column gets the length of the first
# (a shorter one ends in NA); uneven counts the columns of another length.
# A column that cannot be written gives the message saying so instead.
.export.columns <- function(data)
{
	columns <- list()
	kinds <- integer(0)
	tags <- names(data)
	uneven <- 0
	for(i in seq(along = tags)) {
		x <- data[[i]]
		if(inherits(x, "timeDate")) {
			# Day numbers of the times in their zone; whole days are dates.
			x <- .Call("time_to_datenum", x, 0, .time.zone.list)
			kind <- if(all(is.na(x) | x == floor(x))) 4 else 8
		}
		else if(is.factor(x)) {
			x <- as.character(levels(x))[codes(x)]
			kind <- 2
		}
		else if(is.logical(x)) {
			x <- as.double(x)
			kind <- 3
		}
		else if(is.character(x)) kind <- 2
		else if(is.numeric(x)) {
			x <- as.double(x)
			kind <- 1
		}
		else .import.stop(paste("Column number ", i, " has the class \"", class(x)[1], "\", which cannot be ",
			"exported as is. It is best to convert all columns to one of the primitive modes ",
			"(integer, double, character) or to class timeDate before exporting the object.", sep = ""))
		x <- as.vector(x)
		if(i > 1 && length(x) != length(columns[[1]])) {
			uneven <- uneven + 1
			x <- x[seq(length = length(columns[[1]]))]
		}
		columns[[i]] <- x
		kinds[i] <- as.integer(kind)
	}
	names(columns) <- tags
	list(columns = columns, kinds = kinds, uneven = uneven)
}

# The output format of dates and times in text files: the argument, else
# the option time.out.format; none ("") writes them in the ISO forms.
.export.time.format <- function(format)
{
	if(is.null(format)) format <- options()$time.out.format
	if(is.null(format)) return("")
	.import.text(format, "time.out.format")
}

.export.open <- function(file, type, keep, drop, colNames, rowNames, quote, delimiter, format,
	odbcConnection, odbcTable, append, missing.keep, missing.drop, time.out.format = NULL)
{
	select <- .import.select(keep, drop, missing.keep, missing.drop)
	time.out.format <- .export.time.format(time.out.format)
	if(time.out.format != "") .Call("ImportTimeOptions", .time.options())
	a <- list(.import.text(file, "file"), .import.text(type, "type"), "", "",
		.import.text(delimiter, "delimiter"), .import.flag(colNames, "colNames"),
		.import.flag(quote, "quote"), NULL, .import.text(odbcConnection, "odbcConnection"),
		.import.text(odbcTable, "odbcTable"), "", select[[1]], select[[2]],
		.import.flag(rowNames, "rowNames"), .import.text(format, "format"), "", "", "", "", "",
		time.out.format, ".", "", as.integer(.import.flag(append, "append")))
	.import.call(substitute(.Call("OpenDataForWrite31", a[[1]], a[[2]], a[[3]], a[[4]], a[[5]],
		a[[6]], a[[7]], a[[8]], a[[9]], a[[10]], a[[11]], a[[12]], a[[13]], a[[14]],
		a[[15]], a[[16]], a[[17]], a[[18]], a[[19]], a[[20]], a[[21]], a[[22]], a[[23]],
		a[[24]]), list(a = a)))
}

# The row names of the rows written: as many as the first column has.
.export.row.names <- function(data, cols)
{
	row.names <- as.character(row.names(data))
	if(length(cols$columns)) row.names[seq(length = length(cols$columns[[1]]))] else row.names
}

# The problems of the columns are reported under the caller's call.
.export.write <- function(handle, data)
{
	if(!is.data.frame(data)) data <- as.data.frame(data)
	cols <- .export.columns(data)
	for(i in seq(length = cols$uneven))
		eval(call("warning", "The lengths of some of the columns are different."), local = sys.parent())
	a <- list(handle, cols$columns, cols$kinds, .export.row.names(data, cols))
	.import.call(substitute(.Call("WriteNextDataRows", a[[1]], a[[2]], a[[3]], a[[4]]), list(a = a)))
}

exportData <- function(data, file, type = "", keep, drop, colNames = T, rowNames = T, quote = T,
	delimiter, format, odbcConnection, odbcTable, append = F, time.out.format, ...)
{
	.import.no.extra(list(...), "exportData")
	if(missing(data)) stop("argument data is missing")
	if(missing(file)) file <- ""
	handle <- .export.open(file, type, if(missing(keep)) "" else keep,
		if(missing(drop)) "" else drop, colNames, rowNames, quote,
		if(missing(delimiter)) "" else delimiter, if(missing(format)) "" else format,
		if(missing(odbcConnection)) "" else odbcConnection,
		if(missing(odbcTable)) "" else odbcTable, append, missing(keep), missing(drop),
		if(missing(time.out.format)) NULL else time.out.format)
	on.exit(.Call("CloseData", handle, F))
	# Written here, not through .export.write, so that a destination that
	# cannot be opened is reported as this call's problem.
	if(!is.data.frame(data)) data <- as.data.frame(data)
	cols <- .export.columns(data)
	for(i in seq(length = cols$uneven))
		warning("The lengths of some of the columns are different.")
	n <- .Call("WriteNextDataRows", handle, cols$columns, cols$kinds, .export.row.names(data, cols))
	invisible(n)
}

# A handle for reading in blocks of rowsToRead rows (openType "read", the
# other arguments as for importData), or for writing blocks of a data frame
# (openType "write", the other arguments as for exportData).
openData <- function(file, type = "", rowsToRead = 1000, openType = "read", ...)
{
	openType <- .import.text(openType, "openType")
	if(openType == "write") return(.open.for.write(file, type, ...))
	if(openType != "read") stop("argument openType must be \"read\" or \"write\"")
	if(.import.number(rowsToRead, "rowsToRead") < 1) stop("argument rowsToRead must be 1 or more")
	.open.for.read(file, type, rowsToRead, ...)
}

.open.for.read <- function(file = "", type = "", rowsToRead, keep, drop, colNames, format, delimiter,
	startCol = 1, endCol = -1, startRow = 1, endRow = -1, pageNumber = 1, colNameRow = 1,
	rowNameCol, stringsAsFactors = T, sortFactorLevels = F, valueLabelAsNumber = F,
	centuryCutoff = 1930, separateDelimiters = F, filter = "", odbcConnection,
	odbcSqlQuery, server, user, password, database, table, time.in.format,
	decimalPoint = ".", thousandsSeparator = "", ...)
{
	.import.no.extra(list(...), "openData")
	.import.open(file, type, rowsToRead, if(missing(keep)) "" else keep,
		if(missing(drop)) "" else drop, if(missing(colNames)) "" else colNames,
		if(missing(format)) "" else format, if(missing(delimiter)) "" else delimiter,
		startCol, endCol, startRow, endRow, pageNumber, colNameRow,
		if(missing(rowNameCol)) 0 else rowNameCol, stringsAsFactors, sortFactorLevels,
		valueLabelAsNumber, centuryCutoff, separateDelimiters, filter,
		if(missing(odbcConnection)) "" else odbcConnection,
		if(missing(odbcSqlQuery)) "" else odbcSqlQuery, if(missing(server)) "" else server,
		if(missing(user)) "" else user, if(missing(password)) "" else password,
		if(missing(database)) "" else database, if(missing(table)) "" else table,
		if(missing(time.in.format)) NULL else time.in.format, decimalPoint, thousandsSeparator,
		missing(keep), missing(drop))
}

.open.for.write <- function(file, type, keep, drop, colNames = T, rowNames = T, quote = T,
	delimiter, format, odbcConnection, odbcTable, append = F, time.out.format, ...)
{
	.import.no.extra(list(...), "openData")
	.export.open(file, type, if(missing(keep)) "" else keep, if(missing(drop)) "" else drop,
		colNames, rowNames, quote, if(missing(delimiter)) "" else delimiter,
		if(missing(format)) "" else format, if(missing(odbcConnection)) "" else odbcConnection,
		if(missing(odbcTable)) "" else odbcTable, append, missing(keep), missing(drop),
		if(missing(time.out.format)) NULL else time.out.format)
}

# The next block as a data frame; a value of length 0 once the data are done.
readNextDataRows <- function(dataHandle)
{
	value <- .Call("ReadNextDataRows", dataHandle)
	if(!is.list(value) || length(value) == 0) return(value)
	.import.frame(value)
}

writeNextDataRows <- function(dataHandle, data)
.export.write(dataHandle, data)

closeData <- function(dataHandle, all = F)
{
	if(missing(dataHandle)) dataHandle <- NULL
	.Call("CloseData", dataHandle, .import.flag(all, "all"))
}

getDataInfo <- function(dataHandle)
.Call("GetDataInfo", dataHandle)

# The open import and export handles.
getDataConnections <- function()
.Call("S_getDBConnections")

# Keeping the connections of database sources open across imports, and
# closing them; closeStatTransfer closes the data-transfer layer's session
# environment.  The session's end calls the last two.
openDBConnection <- function()
invisible(.Call("s_OpenDBConnection"))

closeDBConnection <- function()
invisible(.Call("s_CloseDBConnection"))

closeStatTransfer <- function()
invisible(.Call("s_closeStatTransfer"))

# The file-type list texts: what names the parts ("description",
# "extension", "subcommand", "defaultext" or "filterformat").
importFileTypes <- function(what = "description", exportList = F)
.Call("s_guiGetImportFilters", .import.text(what, "what"), 1, as.integer(.import.flag(exportList, "exportList")))

# The type tag for the extension of file, character(0) when none matches.
fileTypeFromName <- function(file)
.Call("s_guiGetImportFileTypeFromName", .import.text(file, "file"))
