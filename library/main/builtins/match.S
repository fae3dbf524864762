# Matching: the positions of values (or of rows of lists of columns) in a
# table, and the test for repeated values.

match <- function(x, table, nomatch = NA, incomparables = F)
.Internal(match(x, table, nomatch, incomparables), "S_match", T, 0)

duplicated <- function(x, incomparables = F)
.Internal(duplicated(x, incomparables), "S_match", T, 1)
