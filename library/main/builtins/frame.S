# Data frames: lists of variables (vectors, factors) of one length, with
# the attribute "row.names" (character, one name a row) and the class
# "data.frame"; their construction, subscripts, printing, binding and
# summaries, and the helpers the model-frame code calls (make.row.names,
# na.action, na.fail, na.omit, as.matrix).

# Arguments are vectors, factors, matrices (a column each), lists and data
# frames (their columns); character vectors become factors.  Unnamed
# arguments are named by their expressions.  row.names gives the row names,
# or names (or numbers) the column that holds them.
data.frame <- function(..., row.names = NULL)
{
	args <- list(...)
	tags <- names(args)
	if(is.null(tags)) tags <- rep("", length(args))
	exprs <- substitute(list(...))
	for(i in seq(along = args))
		if(tags[i] == "") tags[i] <- deparse(exprs[[i + 1]])[1]
	value <- .as.frame(args, tags, row.names, named = names(args))
	if(is.character(value)) stop(value)
	value
}

is.data.frame <- function(x)
inherits(x, "data.frame")

as.data.frame <- function(x, row.names = NULL, ...)
UseMethod("as.data.frame")

as.data.frame.data.frame <- function(x, row.names = NULL, ...)
{
	if(length(row.names)) row.names(x) <- row.names
	x
}

# A list gives a column for each component, anything else (a vector, a
# factor, a matrix) the columns of one argument.
as.data.frame.default <- function(x, row.names = NULL, ...)
{
	if(is.list(x)) {
		tags <- names(x)
		if(is.null(tags)) tags <- rep("", length(x))
		for(i in seq(along = x))
			if(tags[i] == "") tags[i] <- paste("V", i, sep = "")
		class(x) <- NULL
		value <- .as.frame(x, tags, row.names, named = tags)
	}
	else value <- .as.frame(list(x), deparse(substitute(x))[1], row.names, named = "")
	if(is.character(value)) stop(value)
	value
}

# The frame of the arguments, each with its tag; named (the names given in
# the call) prefixes the column names of matrices and frames.  Arguments
# that make no frame give the message saying why.
.as.frame <- function(args, tags, row.names, named)
{
	columns <- list()
	labels <- character(0)
	found <- NULL
	for(i in seq(along = args)) {
		x <- args[[i]]
		if(is.null(x)) next
		given <- length(named) && !is.na(named[i]) && named[i] != ""
		if(is.list(x) && !is.data.frame(x)) x <- as.data.frame(x)
		if(is.data.frame(x)) {
			rows <- attr(x, "row.names")
			if(is.null(found) && !.automatic.rows(rows)) found <- rows
			inner <- names(x)
			class(x) <- NULL
			for(k in seq(along = x)) {
				columns[[length(columns) + 1]] <- x[[k]]
				labels <- c(labels, if(given && length(inner) > 1) paste(tags[i], inner[k], sep = ".")
					else if(given) tags[i] else inner[k])
			}
		}
		else if(length(dim(x)) == 2) {
			dn <- dimnames(x)
			if(is.null(found) && length(dn) && length(dn[[1]])) found <- dn[[1]]
			inner <- if(length(dn) > 1) dn[[2]] else NULL
			for(k in seq(length = dim(x)[2])) {
				columns[[length(columns) + 1]] <- as.vector(x[, k])
				labels <- c(labels, if(length(inner) && given) paste(tags[i], inner[k], sep = ".")
					else if(length(inner)) inner[k]
					else if(given) paste(tags[i], k, sep = ".")
					else paste("X", k, sep = ""))
			}
		}
		else {
			if(is.null(found) && length(names(x))) found <- names(x)
			if(is.character(x)) x <- factor(x)
			# objects of a class with slots (timeDate ...) stay whole
			else if(!is.factor(x) && !(mode(x) == "list" && is.null(oldClass(x))))
				x <- as.vector(x)
			else names(x) <- NULL
			columns[[length(columns) + 1]] <- x
			labels <- c(labels, tags[i])
		}
	}
	n <- 0
	for(x in columns) n <- max(n, length(x))
	for(k in seq(along = columns)) {
		m <- length(columns[[k]])
		if(m != n) {
			if(m == 0 || n %% m != 0)
				return(paste("arguments imply differing number of rows:",
					paste(unique(sapply(columns, length)), collapse = ", ")))
			columns[[k]] <- rep(columns[[k]], length.out = n)
		}
	}
	names(columns) <- labels
	if(length(row.names) == 1 && n != 1) {
		k <- if(is.character(row.names)) match(row.names, labels) else row.names
		if(is.na(k) || k < 1 || k > length(columns))
			return("row.names should name a column or give a name for each row")
		row.names <- columns[[k]]
		if(is.factor(row.names)) row.names <- .factor.labels(row.names)
		columns[[k]] <- NULL
	}
	if(length(row.names) && length(row.names) != n)
		return("row names supplied are of the wrong length")
	if(is.null(row.names)) row.names <- found
	.frame(columns, make.row.names(columns, row.names), "data.frame")
}

# Row names for a list of variables: those given, else the names of the
# first variable that has one for each row, else the row numbers.
make.row.names <- function(frame, row.names = NULL)
{
	n <- if(length(frame)) NROW(frame[[1]]) else 0
	if(length(row.names)) {
		row.names <- as.character(row.names)
		if(any(duplicated(row.names)))
			stop(paste("duplicate row names:",
				paste(unique(row.names[duplicated(row.names)]), collapse = ", ")))
		return(row.names)
	}
	for(x in frame) if(is.null(dim(x)) && length(names(x)) == n && n > 0) return(names(x))
	as.character(seq(length = n))
}

# The frame of a list of columns with its row names and class.
.frame <- function(columns, rows, classes)
{
	attr(columns, "row.names") <- rows
	class(columns) <- classes
	columns
}

# The columns of a frame as a plain list.
.frame.columns <- function(x)
{
	class(x) <- NULL
	attr(x, "row.names") <- NULL
	x
}

# Row names that only count the rows.
.automatic.rows <- function(rows)
length(rows) == 0 || all(rows == as.character(seq(along = rows)))

# Names made unique by ".1", ".2" ... after the repeats.
.unique.names <- function(labels)
{
	seen <- duplicated(labels)
	k <- 1
	while(any(seen)) {
		labels[seen] <- paste(labels[seen], k, sep = ".")
		seen <- seen & duplicated(labels)
		k <- k + 1
	}
	labels
}

# The labels of a factor's values.
.factor.labels <- function(x)
as.character.factor(x)

dim.data.frame <- function(x)
c(length(attr(x, "row.names")), length(x))

dimnames.data.frame <- function(x)
list(attr(x, "row.names"), names(x))

"dimnames<-.data.frame" <- function(x, value)
{
	row.names(x) <- value[[1]]
	names(x) <- as.character(value[[2]])
	x
}

# The row names of a frame, or of a matrix.
row.names <- function(x)
if(is.data.frame(x)) attr(x, "row.names") else dimnames(x)[[1]]

"row.names<-" <- function(x, value)
{
	if(!is.data.frame(x)) {
		dimnames(x) <- list(value, dimnames(x)[[2]])
		return(x)
	}
	value <- as.character(value)
	if(length(value) != length(attr(x, "row.names")))
		stop("invalid row names length")
	if(any(duplicated(value))) stop("duplicate row names")
	attr(x, "row.names") <- value
	x
}

# ---- subscripts --------------------------------------------------------------

# x[j] selects columns as for a list; x[i, j] rows and columns, a single
# column giving its vector unless drop is F.  Rows are chosen by number,
# by logical vector or by row name.
"[.data.frame" <- function(x, i, j, drop = T)
{
	classes <- class(x)
	rows <- attr(x, "row.names")
	columns <- .frame.columns(x)
	given <- nargs()
	if(!missing(drop)) given <- given - 1
	if(given < 3) {
		if(missing(i)) return(x)
		k <- .column.index(columns, i)
		if(any(is.na(k))) stop("undefined columns selected")
		return(.frame(columns[k], rows, classes))
	}
	if(!missing(j)) {
		k <- .column.index(columns, j)
		if(any(is.na(k))) stop("undefined columns selected")
		columns <- columns[k]
	}
	if(!missing(i)) {
		i <- .row.index(rows, i)
		for(k in seq(along = columns)) {
			column <- columns[[k]]
			columns[[k]] <- if(length(dim(column)) == 2) column[i, , drop = F] else column[i]
		}
		rows <- rows[i]
		rows[is.na(rows)] <- "NA"
		rows <- .unique.names(rows)
	}
	if(drop && length(columns) == 1) return(columns[[1]])
	.frame(columns, rows, classes)
}

# Column positions of a subscript (NA for an unknown column).
.column.index <- function(columns, j)
if(is.character(j)) match(j, names(columns)) else seq(along = columns)[j]

# Row positions of a subscript: numbers, a logical vector, row names.
.row.index <- function(rows, i)
{
	if(is.character(i)) match(i, rows)
	else if(is.logical(i)) seq(along = rows)[rep(i, length.out = length(rows))]
	else seq(along = rows)[i]
}

# Row positions for an assignment: as .row.index, and past the last row
# for numbers beyond it, new names, or flags longer than the rows; the
# row names of the frame so extended come with them (a new row is named
# by its number).
.new.row.index <- function(rows, i)
{
	n <- length(rows)
	if(is.character(i)) {
		at <- match(i, rows)
		new <- unique(i[is.na(at)])
		at[is.na(at)] <- n + match(i[is.na(at)], new)
		return(list(at = at, rows = c(rows, new)))
	}
	if(is.logical(i) && length(i) > n) at <- seq(along = i)[i]
	else if(is.numeric(i) && !any(is.na(i)) && all(i >= 0)) at <- i[i >= 1]
	else return(list(at = .row.index(rows, i), rows = rows))
	at <- as.integer(at)
	m <- max(n, at)
	if(m > n) rows <- .unique.names(c(rows, as.character((n + 1):m)))
	list(at = at, rows = rows)
}

# A column given the rows added past its end, as missing values.
.extend.rows <- function(column, n)
{
	had <- NROW(column)
	if(had >= n) return(column)
	if(length(dim(column)) == 2)
		return(rbind(column, matrix(NA, n - had, ncol(column))))
	column[(had + 1):n] <- NA
	column
}

# Stops from the caller of the frame's replacement methods, so that the
# message names the user's call (or assignment) and not a method's call
# with the frame written out.
.frame.stop <- function(message)
{
	methods <- c("[<-.data.frame", "[[<-.data.frame", "$<-.data.frame")
	calls <- sys.calls()
	parents <- sys.parents()
	frame <- sys.parent()
	while(frame >= 1 && is.element(as.character(calls[[frame]][[1]])[1], methods))
		frame <- parents[frame]
	if(frame < 1) stop(message)
	eval(call("stop", message), local = frame)
}

# x[j] <- value replaces or adds whole columns; x[i, j] <- value the
# elements of the rows and columns chosen, value recycled over them; rows
# past the last extend the frame, with missing values where nothing is
# given.
"[<-.data.frame" <- function(x, i, j, value)
{
	classes <- class(x)
	rows <- attr(x, "row.names")
	n <- length(rows)
	columns <- .frame.columns(x)
	if(nargs() < 4) {
		j <- if(missing(i)) seq(along = columns) else i
		at <- .new.column.index(columns, j)
		if(any(is.na(at))) .frame.stop("undefined columns selected")
		if(length(at) && max(at) > length(columns) + sum(at > length(columns)))
			.frame.stop("new columns would leave holes after existing columns")
		if(is.null(value)) {
			at <- at[at <= length(columns)]
			return(.frame(if(length(at)) columns[-at] else columns, rows, classes))
		}
		values <- if(is.list(value)) .frame.columns(value) else list(value)
		for(m in seq(along = at)) {
			v <- values[[(m - 1) %% length(values) + 1]]
			if(!.rows.fit(v, n)) .frame.stop(paste("replacement has", NROW(v), "rows, data has", n))
			columns[[at[m]]] <- .recycle.rows(v, n)
		}
		names(columns)[at] <- .new.column.names(columns, j, at)
		return(.frame(columns, rows, classes))
	}
	at <- if(missing(j)) seq(along = columns) else .new.column.index(columns, j)
	if(any(is.na(at))) .frame.stop("undefined columns selected")
	if(length(at) && max(at) > length(columns) + length(unique(at[at > length(columns)])))
		.frame.stop("new columns would leave holes after existing columns")
	if(missing(i)) chosen <- seq(along = rows)
	else {
		index <- .new.row.index(rows, i)
		chosen <- index$at
		if(any(is.na(chosen))) .frame.stop("undefined rows selected")
		rows <- index$rows
		if(length(rows) > n) {
			for(k in seq(along = columns)) columns[[k]] <- .extend.rows(columns[[k]], length(rows))
			n <- length(rows)
		}
	}
	m <- length(chosen)
	if(is.list(value)) values <- .frame.columns(value)
	else {
		value <- rep(value, length.out = m * length(at))
		values <- list()
		for(k in seq(along = at)) values[[k]] <- value[(k - 1) * m + seq(length = m)]
	}
	for(k in seq(along = at)) {
		column <- if(at[k] <= length(columns)) columns[[at[k]]] else rep(NA, n)
		v <- values[[(k - 1) %% length(values) + 1]]
		if(is.factor(column)) column <- .factor.replace(column, chosen, v, sys.nframe())
		else column[chosen] <- v
		columns[[at[k]]] <- column
	}
	# All columns (j left empty) keep their names.
	if(!missing(j)) names(columns)[at] <- .new.column.names(columns, j, at)
	.frame(columns, rows, classes)
}

# Positions of the columns to replace: names not yet there come after the
# last column (NA for a position that is none).
.new.column.index <- function(columns, j)
{
	if(!is.character(j)) {
		k <- if(is.logical(j)) seq(along = j)[j] else j
		k[!is.na(k) & k < 1] <- NA
		return(k)
	}
	k <- match(j, names(columns))
	new <- is.na(k)
	k[new] <- length(columns) + seq(along = k[new])
	k
}

# The names of the replaced columns: those given, or V and the position.
.new.column.names <- function(columns, j, at)
{
	if(is.character(j)) return(j)
	labels <- names(columns)[at]
	labels[is.na(labels) | labels == ""] <- paste("V", at, sep = "")[is.na(labels) | labels == ""]
	labels
}

# Whether values fit a column of n rows: as many, or recycled evenly.
.rows.fit <- function(value, n)
{
	m <- NROW(value)
	m == n || (m > 0 && n %% m == 0)
}

# A column's values for n rows, recycled when they fit fewer.
.recycle.rows <- function(value, n)
if(NROW(value) == n) value else rep(value, length.out = n)

# x$name <- value and x[[name]] <- value: a column replaced, added (its
# values recycled to the rows) or, with NULL, dropped.
"$<-.data.frame" <- function(x, name, value)
{
	classes <- class(x)
	rows <- attr(x, "row.names")
	if(!is.null(value)) {
		if(length(x) == 0 && length(rows) == 0)
			attr(x, "row.names") <- as.character(seq(length = NROW(value)))
		else {
			if(!.rows.fit(value, length(rows)))
				.frame.stop(paste("replacement has", NROW(value), "rows, data has", length(rows)))
			value <- .recycle.rows(value, length(rows))
		}
	}
	class(x) <- NULL
	x[[name]] <- value
	class(x) <- classes
	x
}

"[[<-.data.frame" <- function(x, i, value)
{
	if(is.character(i)) "$<-.data.frame"(x, i, value)
	else "$<-.data.frame"(x, if(i <= length(x)) names(x)[i] else paste("V", i, sep = ""), value)
}

# ---- printing ----------------------------------------------------------------

# The columns as print formats them, right-justified under their names,
# each row after its row name.
print.data.frame <- function(x, ...)
{
	rows <- attr(x, "row.names")
	if(length(x) == 0) {
		cat("data frame with 0 columns and", length(rows), "rows\n")
		return(invisible(x))
	}
	if(length(rows) == 0) {
		cat(paste(names(x), collapse = " "), "\n<0 rows>\n", sep = "")
		return(invisible(x))
	}
	cells <- as.matrix(format.data.frame(x, ...))
	.print.matrix(cells, quote = F, right = T)
	invisible(x)
}

# The frame of the formatted columns, each column formatted on its own.
format.data.frame <- function(x, ...)
{
	classes <- class(x)
	rows <- attr(x, "row.names")
	columns <- .frame.columns(x)
	for(k in seq(along = columns)) columns[[k]] <- format(columns[[k]], ...)
	.frame(columns, rows, classes)
}

format.factor <- function(x, ...)
format(.factor.labels(x), ...)

# ---- binding -----------------------------------------------------------------

# Rows of frames (matched by column name), lists and vectors (by position)
# one after another.  Factor columns take the levels of all the parts.
rbind.data.frame <- function(..., deparse.level = 1)
{
	args <- list(...)
	args <- args[sapply(args, length) > 0]
	first <- NULL
	for(a in args) if(is.data.frame(a)) {
		first <- a
		break
	}
	labels <- names(first)
	classes <- class(first)
	columns <- list()
	rows <- character(0)
	automatic <- T
	tags <- names(args)
	for(i in seq(along = args)) {
		a <- args[[i]]
		if(is.data.frame(a)) {
			if(length(a) != length(labels))
				stop("numbers of columns of arguments do not match")
			k <- match(labels, names(a))
			if(any(is.na(k))) stop("names do not match previous names")
			parts <- .frame.columns(a)[k]
			here <- attr(a, "row.names")
			automatic <- automatic && .automatic.rows(here)
		}
		else {
			if(length(a) != length(labels))
				stop("numbers of columns of arguments do not match")
			parts <- as.list(a)
			here <- if(length(tags) && tags[i] != "") tags[i] else ""
			automatic <- automatic && here == ""
		}
		for(m in seq(along = labels))
			columns[[m]] <- if(length(columns) < m) parts[[m]] else .combine.column(columns[[m]], parts[[m]])
		rows <- c(rows, here)
	}
	names(columns) <- labels
	n <- length(rows)
	rows <- if(automatic) as.character(seq(length = n))
		else {
			rows[rows == ""] <- as.character(seq(length = n))[rows == ""]
			.unique.names(rows)
		}
	.frame(columns, rows, classes)
}

# The values of two parts of a column one after the other; with a factor
# among them a factor of the levels of both.
.combine.column <- function(a, b)
{
	if(!is.factor(a) && !is.factor(b)) return(c(a, b))
	la <- if(is.factor(a)) levels(a) else character(0)
	lb <- if(is.factor(b)) levels(b) else character(0)
	values <- c(if(is.factor(a)) .factor.labels(a) else as.character(a),
		if(is.factor(b)) .factor.labels(b) else as.character(b))
	factor(values, levels = unique(c(la, lb, values[!is.na(values)])))
}

# Columns of frames and vectors side by side: the frame of them all.
cbind.data.frame <- function(..., deparse.level = 1)
{
	args <- list(...)
	tags <- names(args)
	if(is.null(tags)) tags <- rep("", length(args))
	named <- tags
	for(i in seq(along = args))
		if(tags[i] == "") tags[i] <- paste("V", i, sep = "")
	value <- .as.frame(args, tags, NULL, named = named)
	if(is.character(value)) stop(value)
	value
}

# ---- summaries and matrices --------------------------------------------------

# A table with the summary of each column: its names and values, one per row.
summary.data.frame <- function(object, digits = max(3, options("digits")[[1]] - 3), ...)
{
	n <- length(object)
	parts <- list()
	rows <- 0
	for(k in seq(length = n)) {
		column <- object[[k]]
		s <- if(is.factor(column)) summary(column) else summary(column, digits = digits)
		values <- as.vector(s)
		values <- if(mode(values) == "character") values else format(values)
		labels <- names(s)
		if(length(attr(s, "NA's"))) {
			values <- c(values, format(attr(s, "NA's")))
			labels <- c(labels, "NA's")
		}
		parts[[k]] <- paste(.pad.text(labels, max(nchar(labels))), ":",
			.pad.text(values, max(nchar(values))), "  ", sep = "")
		rows <- max(rows, length(parts[[k]]))
	}
	cells <- character(rows * n)
	headers <- character(n)
	for(k in seq(length = n)) {
		cells[(k - 1) * rows + seq(along = parts[[k]])] <- parts[[k]]
		headers[k] <- .pad.text(names(object)[k], max(nchar(parts[[k]])), "centre")
	}
	dim(cells) <- c(rows, n)
	dimnames(cells) <- list(rep("", rows), headers)
	class(cells) <- "summaryTable"
	cells
}

as.matrix <- function(x, ...)
UseMethod("as.matrix")

# A matrix stays as it is; a vector becomes a matrix of one column, its
# names the row names.
as.matrix.default <- function(x, ...)
{
	if(length(dim(x)) == 2) return(x)
	labels <- names(x)
	x <- as.vector(x)
	dim(x) <- c(length(x), 1)
	if(length(labels)) dimnames(x) <- list(labels, NULL)
	x
}

# The columns side by side: a numeric (or logical) matrix when every column
# is numeric (or logical), else a character matrix, factors by their labels.
# A matrix column gives its own columns, named "name.j" (or by its column
# names).
as.matrix.data.frame <- function(x, ...)
{
	rows <- attr(x, "row.names")
	columns <- .frame.columns(x)
	labels <- names(x)
	plain <- T
	for(column in columns)
		plain <- plain && !is.factor(column) && any(mode(column) == c("numeric", "logical"))
	values <- NULL
	heads <- character(0)
	for(k in seq(along = columns)) {
		column <- columns[[k]]
		d <- dim(column)
		if(length(d) == 2) {
			inner <- dimnames(column)[[2]]
			if(is.null(inner)) inner <- 1:d[2]
			heads <- c(heads, paste(labels[k], inner, sep = "."))
		}
		else heads <- c(heads, labels[k])
		if(!plain)
			column <- if(is.factor(column)) .factor.labels(column) else as.character(column)
		values <- c(values, as.vector(column))
	}
	if(is.null(values)) values <- logical(0)
	dim(values) <- c(length(rows), length(heads))
	dimnames(values) <- list(rows, heads)
	values
}

# A numeric matrix of a data frame's columns: factors (and character
# columns, taken as factors) give their codes, logical columns 0 and 1.
# Row and column names are the frame's.
data.matrix <- function(frame)
{
	if(!is.data.frame(frame)) {
		if(is.list(frame)) frame <- data.frame(frame)
		else {
			if(mode(frame) != "numeric" && mode(frame) != "logical")
				stop(paste("cannot make a numeric matrix of an object of mode \"",
					mode(frame), "\"", sep = ""))
			x <- as.matrix(frame)
			storage.mode(x) <- "double"
			return(x)
		}
	}
	columns <- .frame.columns(frame)
	for(k in seq(along = columns)) {
		column <- columns[[k]]
		if(is.character(column)) column <- factor(column)
		if(is.factor(column)) column <- codes(column)
		if(mode(column) != "numeric" && mode(column) != "logical")
			stop(paste("the column \"", names(frame)[k], "\" is of mode \"",
				mode(column), "\"", sep = ""))
		d <- dim(column)
		column <- as.double(column)
		dim(column) <- d
		frame[[k]] <- column
	}
	as.matrix.data.frame(frame)
}

# ---- missing values ----------------------------------------------------------

# A logical matrix of the frame's shape: which values are missing.
is.na.data.frame <- function(x)
{
	value <- logical(0)
	for(column in .frame.columns(x)) value <- c(value, is.na(column))
	dim(value) <- dim(x)
	dimnames(value) <- dimnames(x)
	value
}

# What the missing-value action did to an object (the rows it left out).
na.action <- function(object, ...)
attr(object, "na.action")

# The frame, when none of its values is missing.
na.fail <- function(object, ...)
{
	# A vector or matrix is tested whole, a frame or list column by column.
	if(!is.list(object)) {
		if(any(is.na(object))) stop("missing values in object")
		return(object)
	}
	for(column in .frame.columns(object))
		if(any(is.na(column))) stop("missing values in object")
	object
}

# The frame without the rows holding a missing value (a matrix without
# such rows, a vector without its missing elements); the numbers of the
# rows or elements left out are its "na.action" attribute (class "omit").
na.omit <- function(object, ...)
{
	n <- NROW(object)
	bad <- rep(F, n)
	if(!is.list(object) && length(dim(object)) != 2) {
		bad <- is.na(object)
		if(!any(bad)) return(object)
		omitted <- seq(length = n)[bad]
		names(omitted) <- names(object)[bad]
		value <- object[!bad]
		class(omitted) <- "omit"
		attr(value, "na.action") <- omitted
		return(value)
	}
	columns <- if(is.list(object)) .frame.columns(object) else list(object)
	for(column in columns) {
		missing <- is.na(column)
		if(length(dim(column)) == 2) missing <- apply(missing, 1, any)
		bad <- bad | missing
	}
	if(!any(bad)) return(object)
	omitted <- seq(length = n)[bad]
	names(omitted) <- if(is.list(object)) attr(object, "row.names")[bad] else dimnames(object)[[1]][bad]
	value <- object[!bad, , drop = F]
	class(omitted) <- "omit"
	attr(value, "na.action") <- omitted
	value
}
