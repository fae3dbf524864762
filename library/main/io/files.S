# Files and text: objects written to files as S text and read back, tables
# of data in text files, and the names of files: testing, removing and
# making fresh temporary ones.

# Writes each named object as an assignment of its S text, "name" <- then
# the value, which source() reads back.  The objects are found as get()
# finds them (in where, when it is given).  A file named by fileout is
# written in one step, whole or not at all.
dump <- function(list, fileout = "dumpdata", where)
{
	list <- as.character(list)
	lines <- character(0)
	for(name in list) {
		found <- if(missing(where)) exists(name) else exists(name, where = where)
		if(!found) {
			warning(paste("Couldn't find \"", name, "\" to dump", sep = ""))
			next
		}
		value <- if(missing(where)) get(name) else get(name, where = where)
		lines <- c(lines, paste(deparse(name), "<-"), deparse(value))
	}
	writeLines(lines, fileout)
	invisible(fileout)
}

# The value of the S text in file (as dput writes it), evaluated here.
dget <- function(file)
{
	value <- NULL
	for(expr in parse(file)) value <- eval(expr)
	value
}

# ---- tables of data in text files ----

# Reads a table of data from a text file (or a connection): one line per
# row (blank lines are skipped), fields split at sep ("" for white space),
# text between quote characters kept whole.  Columns of numbers (the NA
# strings counting as NA) become numeric, the others factors unless as.is
# keeps them character.  With a header its first line names the columns; a
# header one field short names the columns after the first, which then
# gives the row names.  row.names may instead name or number the column
# that gives them, or be the names themselves.
read.table <- function(file, header = F, sep = "", quote = "\"'", row.names, col.names,
	as.is = F, na.strings = "NA", skip = 0)
{
	# A column named as the row names is read as text; the others come
	# as numbers when all their fields are numbers.  Read from the file,
	# the reader gives the other columns as factors' codes with their
	# levels (text with as.is), NA strings missing; from the lines of the
	# named row names, as text converted here.
	picked <- !missing(row.names) && length(row.names) == 1
	table <- if(picked) {
		lines <- readLines(file)
		if(skip > 0) lines <- lines[-(1:min(skip, length(lines)))]
		.Call("s_table_columns", lines, as.character(sep), as.character(quote), header)
	}
	else .Call("s_read_table", file, as.character(sep), as.character(quote), header,
		as.integer(skip), as.character(na.strings), !as.is)
	table <- .read.table.layout(table, skip)
	if(is.character(table)) stop(table)
	texts <- table$columns
	labels <- table$labels
	if(!missing(col.names)) {
		if(length(col.names) != length(texts))
			stop(paste("col.names gives", length(col.names), "names for",
				length(texts), "columns"))
		labels <- as.character(col.names)
	}
	rows <- table$row.names
	if(!missing(row.names)) {
		n <- if(length(texts)) length(texts[[1]]) else 0
		if(length(row.names) == 1 && n != 1) {
			k <- if(is.character(row.names)) match(row.names, labels) else row.names
			if(is.na(k) || k < 1 || k > length(texts))
				stop(paste("no column", row.names, "for the row names"))
			rows <- texts[[k]]
			texts <- texts[-k]
			labels <- labels[-k]
		}
		else rows <- as.character(row.names)
	}
	columns <- texts
	kept <- logical(length(texts))
	for(j in seq(along = texts)) {
		text <- texts[[j]]
		levels <- table$levels[[j]]
		if(!is.null(levels)) {
			attr(text, "levels") <- levels
			class(text) <- "factor"
			columns[[j]] <- text
			next
		}
		if(!is.character(text)) next
		if(picked) {
			# An empty field (with a separator) is missing too.
			number <- .Call("s_numeric_column", text, c(as.character(na.strings), ""))
			if(!is.null(number)) {
				columns[[j]] <- number
				next
			}
			text[match(text, na.strings, 0) > 0] <- NA
			texts[[j]] <- text
		}
		# data.frame would make a factor of the text: as.is keeps it,
		# put in below.
		columns[[j]] <- if(as.is) logical(length(text)) else text
		kept[j] <- as.is
	}
	names(columns) <- labels
	# Without row names the list is the frame as it is; data.frame would
	# make the row numbers' names again and compare them.
	value <- if(is.null(rows)) as.data.frame(columns) else data.frame(columns, row.names = rows)
	if(any(kept)) {
		# By position, in the plain list: the labels may repeat.
		classes <- class(value)
		class(value) <- NULL
		for(j in seq(along = texts)[kept]) value[[j]] <- texts[[j]]
		class(value) <- classes
	}
	value
}

# The columns of a table file (as the readers in C give them: columns,
# header fields, the first row that is too short or long, and the levels
# of the columns made factors), with their labels from the header (else
# V1, V2, ...) and the row names of a header one field short (else NULL);
# for a file that makes no table, the message saying why.
.read.table.layout <- function(table, skip)
{
	labels <- table[[2]]
	bad <- table[[3]]
	if(length(bad))
		return(paste("line ", bad[1] + skip, " has ", bad[2], " fields, not ", bad[3], sep = ""))
	columns <- table[[1]]
	levels <- if(length(table) > 3) table[[4]]
	width <- length(columns)
	rows <- NULL
	if(!is.null(labels) && length(labels) == width - 1) {
		rows <- columns[[1]]
		columns <- columns[-1]
		levels <- levels[-1]
	}
	else if(is.null(labels)) labels <- if(width) paste("V", seq(length = width), sep = "") else character(0)
	else if(length(labels) != width)
		return(paste("the header has", length(labels), "fields for", width, "columns"))
	list(columns = columns, labels = labels, row.names = rows, levels = levels)
}

# Writes x (a data frame, a matrix or a vector) as a table that read.table
# reads back: a line of the column names (when col.names), then a line per
# row with its name first (when row.names), fields joined by sep.  The
# names line then has one field less, as read.table expects.  With quote,
# names and the values of character and factor columns are written in
# double quotes, with the escapes of S text.
write.table <- function(x, file = "", sep = " ", quote = T, row.names = T, col.names = T)
{
	# Each string as deparse writes it, the whole vector in one call.
	quoted <- function(text, quote)
		if(quote) .Call("s_quote_strings", as.character(text)) else text
	if(is.data.frame(x)) {
		columns <- vector("list", length(names(x)))
		for(j in seq(along = columns)) columns[[j]] <- x[[j]]
		labels <- names(x)
		rows <- row.names(x)
	}
	else if(length(dim(x)) == 2) {
		d <- dim(x)
		columns <- vector("list", d[2])
		for(j in seq(length = d[2])) columns[[j]] <- as.vector(x[, j])
		labels <- dimnames(x)[[2]]
		rows <- dimnames(x)[[1]]
		if(is.null(labels)) labels <- paste("V", seq(length = d[2]), sep = "")
		if(is.null(rows)) rows <- as.character(seq(length = d[1]))
	}
	else {
		columns <- list(x)
		labels <- "x"
		rows <- names(x)
		if(is.null(rows)) rows <- as.character(seq(along = x))
	}
	rows <- as.character(rows)
	n <- length(rows)
	# A factor as its codes and levels, so that a block of it is a block
	# of integers.
	quotes <- logical(length(columns))
	codes.levels <- vector("list", length(columns))
	for(j in seq(along = columns)) {
		column <- columns[[j]]
		quotes[j] <- quote && (is.character(column) || is.factor(column))
		if(is.factor(column)) {
			codes.levels[[j]] <- as.character(levels(column))
			columns[[j]] <- as.integer(column)
		}
	}
	# A long table goes in blocks of rows, each made into one text, so that
	# only a block's texts are alive beside the table: when its columns are
	# plain, whose text is each element's own.
	block <- 65536
	plain <- n > block
	for(column in columns)
		if(!plain) break
		else plain <- length(column) == n && is.null(dim(column)) && is.null(oldClass(column)) &&
			any(mode(column) == c("logical", "numeric", "complex", "character"))
	starts <- if(plain) seq(1, n, by = block) else 1
	text <- character(length(starts))
	for(b in seq(along = starts)) {
		idx <- if(plain) starts[b]:min(n, starts[b] + block - 1)
		lines <- if(row.names) quoted(if(plain) rows[idx] else rows, quote) else NULL
		for(j in seq(along = columns)) {
			column <- columns[[j]]
			if(plain) column <- column[idx]
			part <- if(is.null(codes.levels[[j]])) as.character(column) else codes.levels[[j]][column]
			part <- quoted(part, quotes[j])
			part[is.na(column)] <- "NA"
			lines <- if(is.null(lines)) part else paste(lines, part, sep = sep)
		}
		if(!length(lines)) text <- lines
		else text[b] <- paste(lines, collapse = "\n")
	}
	if(col.names) text <- c(paste(quoted(labels, quote), collapse = sep), text)
	if(is.character(file) && file == "") file <- stdout()
	# As a few texts: the stream would write out each line by itself.
	writeLines(text, file)
	invisible(x)
}

# ---- names of files ----

# TRUE for each file or directory that exists.
file.exists <- function(...)
{
	files <- as.character(c(...))
	value <- file.access(files)
	value[is.na(files)] <- F
	value
}

# Removes the files (and empty directories; with recursive, directories
# with all in them); TRUE, invisibly, for each one removed.
unlink <- function(x, recursive = F)
invisible(.Call("s_unlink_files", as.character(x), as.logical(recursive)))

# Fresh file names, each pattern followed by eight letters or digits, in a
# directory of the session's own that no other user can enter; the files
# are not made.  The directory and all in it go when the session ends.
tempfile <- function(pattern = "file")
.Call("s_temp_file", as.character(pattern))

# Run when the session ends.
unlinkTemporaryFile <- function()
invisible(.Call("s_remove_session_temp"))
