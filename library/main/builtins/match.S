# Matching: the positions of values (or of rows of lists of columns) in a
# table, and the test for repeated values.

# Dates and times (objects of mode "list", which the quick test of the
# mode keeps off the common road) are compared as the moments they stand
# for.
match <- function(x, table, nomatch = NA, incomparables = F)
{
	if(mode(x) == "list" && .time.is(x) && .time.is(table)) {
		x <- .time.ms(x)
		table <- .time.ms(table)
	}
	.Internal(match(x, table, nomatch, incomparables), "S_match", T, 0)
}

# The rows of a data frame are the values compared.
duplicated <- function(x, incomparables = F)
{
	if(is.data.frame(x)) x <- lapply(.frame.columns(x), function(column)
			if(is.factor(column)) codes(column) else if(.time.is(column)) .time.ms(column)
			else as.vector(column))
	else if(mode(x) == "list" && .time.is(x)) x <- .time.ms(x)
	.Internal(duplicated(x, incomparables), "S_match", T, 1)
}
