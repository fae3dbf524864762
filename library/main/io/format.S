# Formatting values as text: format() gives the texts print would show,
# numbers in one common notation and width (the printer's own formatting),
# character values padded to a common width.

format <- function(x, ...)
UseMethod("format")

# digits stands in for options("digits") while the numbers are formatted;
# nsmall asks for at least that many decimals in fixed notation; width is
# the least width of the texts; justify places character values in it.
# The texts keep the names, dim and dimnames of x.
format.default <- function(x, trim = F, digits = NULL, nsmall = 0, width = NULL,
	justify = "left", ...)
{
	if(is.null(x)) return(character(0))
	if(is.list(x)) {
		value <- character(length(x))
		if(length(x)) for(i in 1:length(x))
			value[i] <- paste(format.default(x[[i]], trim = T, digits = digits,
				nsmall = nsmall), collapse = ", ")
	}
	else if(length(x) == 0) value <- character(0)
	else if(is.character(x)) {
		value <- as.vector(x)
		value[is.na(value)] <- "NA"
		value <- .pad.text(value, max(nchar(value), width),
			if(is.na(match(justify, c("left", "right", "centre", "none"))))
				stop("justify must be one of \"left\", \"right\", \"centre\", \"none\"")
			else justify)
	}
	else {
		if(length(digits)) {
			old <- .set.options(list(digits = digits))
			on.exit(.set.options(old))
		}
		# Constants such as 2 are integers: nsmall gives them decimals too.
		data <- if(nsmall > 0 && storage.mode(x) == "integer") as.double(x) else as.vector(x)
		value <- .Call("s_format", data, trim, as.integer(nsmall),
			as.integer(if(length(width)) width else 0))
	}
	if(length(dim(x))) {
		dim(value) <- dim(x)
		dimnames(value) <- dimnames(x)
	}
	else names(value) <- names(x)
	value
}

# Texts padded with blanks to the width: before them ("right"), after them
# ("left"), on both sides ("centre"), or not at all ("none").
.pad.text <- function(text, width, justify = "left")
{
	if(justify == "none" || length(text) == 0) return(text)
	n <- width - nchar(text)
	for(i in 1:length(text)) {
		if(n[i] <= 0) next
		before <- switch(justify, right = n[i], centre = n[i] %/% 2, 0)
		text[i] <- paste(paste(rep(" ", before), collapse = ""), text[i],
			paste(rep(" ", n[i] - before), collapse = ""), sep = "")
	}
	text
}
