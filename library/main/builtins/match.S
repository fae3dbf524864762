# Matching: the positions of values (or of rows of lists of columns) in a
# table, and the test for repeated values.

match <- function(x, table, nomatch = NA, incomparables = F)
.Internal(match(x, table, nomatch, incomparables), "S_match", T, 0)

# The rows of a data frame are the values compared.
duplicated <- function(x, incomparables = F)
{
	if(is.data.frame(x)) x <- lapply(.frame.columns(x), function(column)
			if(is.factor(column)) codes(column) else as.vector(column))
	.Internal(duplicated(x, incomparables), "S_match", T, 1)
}
