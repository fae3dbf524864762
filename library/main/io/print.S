# Printing: the function auto-printing calls and its worker.

show <- function(object)
print(object)

print <- function(x, ...)
UseMethod("print")

# Functions and expressions print as their source text.  digits stands in
# for options("digits") while x prints; quote F shows character values
# without their quotes.
print.default <- function(x, digits = NULL, quote = T, ...)
{
	# An object of a class with a show method shows through it; one of a
	# class with slots shows its slots.
	cl <- class(x)[1]
	if(hasMethod("show", cl)) {
		show(x)
		return(invisible(x))
	}
	slots <- .Call("s_slot_names", cl)
	if(length(slots)) return(.showSlots(x, slots))
	if(length(digits)) {
		old <- .set.options(list(digits = digits))
		on.exit(.set.options(old))
	}
	m <- mode(x)
	if(m == "NULL")
		cat("NULL\n")
	else if(length(x) == 0) {
		if(m == "list") cat("list()\n")
		else if(storage.mode(x) == "integer") cat("integer(0)\n")
		else cat(m, "(0)\n", sep = "")
	}
	else if(m == "list")
		.print.components(x, "", quote)
	else if(any(m == c("logical", "numeric", "complex", "character")) && length(dim(x)) == 2)
		.print.matrix(x, quote && m == "character")
	else if(any(m == c("logical", "numeric", "complex", "character")) && length(dim(x)) > 2)
		.print.array(x, quote && m == "character")
	else if(any(m == c("logical", "numeric", "complex", "character")) &&
		length(names(x)) && length(dim(x)) <= 1)
		.print.named(x, quote)
	else if(any(m == c("logical", "numeric", "complex", "character", "raw")))
		.Call("s_pratom", x, T, quote)
	else dput(x)
	invisible(x)
}

# A named vector: the names above the values, all in columns of one width
# (right-justified, a blank before each), as many columns a line as the
# width option allows.
.print.named <- function(x, quote = T)
{
	if(mode(x) == "character" && quote) {
		# Quoted and escaped as the source text writes them; a missing
		# string unquoted, as the vector printer shows it.
		values <- character(length(x))
		for(i in 1:length(x)) values[i] <- deparse(as.vector(x[i]))
		values[is.na(x)] <- "<NA>"
	}
	else if(mode(x) == "character") {
		values <- as.vector(x)
		values[is.na(values)] <- "<NA>"
	}
	else values <- .Call("s_pratom", x, F, F)
	labels <- names(x)
	labels[is.na(labels)] <- ""
	width <- max(nchar(values), nchar(labels))
	values <- .pad.text(values, width, "right")
	labels <- .pad.text(labels, width, "right")
	per.line <- max(1, options("width")[[1]] %/% (width + 1))
	first <- 1
	while(first <= length(x)) {
		last <- min(first + per.line - 1, length(x))
		cat(paste(" ", labels[first:last], sep = "", collapse = ""), "\n", sep = "")
		cat(paste(" ", values[first:last], sep = "", collapse = ""), "\n", sep = "")
		first <- last + 1
	}
}

# A matrix in blocks of the columns that fit the width, labelled by its
# dimnames, or by [i,] and [,j] where it has none; right puts character
# values at the right of their columns.
.print.matrix <- function(x, quote = mode(x) == "character", right = F)
{
	d <- dim(x)
	labels <- dimnames(x)
	rows <- if(length(labels) >= 1) labels[[1]] else NULL
	columns <- if(length(labels) >= 2) labels[[2]] else NULL
	# An extent without names may hold NULL or character(0).
	if(length(rows) == 0 && d[1] > 0) rows <- paste("[", 1:d[1], ",]", sep = "")
	if(length(columns) == 0 && d[2] > 0) columns <- paste("[,", 1:d[2], "]", sep = "")
	.Call("s_prmatrix", x, rows, columns, quote, right)
}

# An array of three or more extents as the matrices of its first two, one
# after another, each under the line ", , k, l" naming the cell of the
# other extents it belongs to (by their dimnames where they have them).
.print.array <- function(x, quote = mode(x) == "character")
{
	d <- dim(x)
	labels <- dimnames(x)
	rows <- if(length(labels)) labels[1] else list(NULL)
	columns <- if(length(labels)) labels[2] else list(NULL)
	size <- d[1] * d[2]
	slices <- prod(d[-(1:2)])
	at <- rep(1, length(d) - 2)
	for(s in 1:slices) {
		tags <- character(length(at))
		for(j in 1:length(at)) {
			extent <- if(length(labels)) labels[[j + 2]] else NULL
			tags[j] <- if(length(extent)) extent[at[j]] else as.character(at[j])
		}
		cat(", , ", paste(tags, collapse = ", "), "\n", sep = "")
		slice <- if(size) as.vector(x)[(s - 1) * size + 1:size] else vector(mode(x), 0)
		dim(slice) <- d[1:2]
		if(length(labels)) dimnames(slice) <- c(rows, columns)
		.print.matrix(slice, quote)
		cat("\n")
		# The next cell of the other extents, the first of them fastest.
		j <- 1
		while(j <= length(at)) {
			at[j] <- at[j] + 1
			if(at[j] <= d[j + 2]) break
			at[j] <- 1
			j <- j + 1
		}
	}
}

# The components of a list one after another, each under its tag ($name:
# or [[i]]:, after the tags of the lists it lies in) and followed by an
# empty line; components that are lists themselves are opened likewise.
.print.components <- function(x, prefix, quote = T)
{
	tags <- names(x)
	for(i in 1:length(x)) {
		if(length(tags) && tags[i] != "")
			tag <- paste(prefix, "$", tags[i], sep = "")
		else tag <- paste(prefix, "[[", i, "]]", sep = "")
		component <- x[[i]]
		if(length(component) > 0 && class(component) == "list")
			.print.components(component, tag, quote)
		else {
			cat(tag, ":\n", sep = "")
			if(quote) print(component) else print(component, quote = F)
			cat("\n")
		}
	}
}

# A connection shows its class, what it is connected to, its mode and
# whether it is open now.
print.connection <- function(x, ...)
{
	d <- .Internal(describe(x), "S_pipe", T, 5)[[1]]
	reading <- isOpen(x, "r")
	writing <- isOpen(x, "w")
	if(reading && writing) state <- "open for reading and writing"
	else if(reading) state <- "open for reading"
	else if(writing) state <- "open for writing"
	else state <- "closed"
	cat(d[2], " \"", d[1], "\", mode \"", d[3], "\", ", state, "\n", sep = "")
	invisible(x)
}
print.file <- print.connection
print.pipe <- print.connection
print.fifo <- print.connection
print.terminal <- print.connection
print.textConnection <- print.connection
print.clipboardConnection <- print.connection
print.fdConnection <- print.connection
