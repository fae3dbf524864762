# Raw vectors: made empty of a length, and read back from the text form
# that dput writes for them (rawData(length, c(words))).

# Zero bytes; a character length names a structure of the size table.
raw <- function(length = 0)
{
	if(is.numeric(length) && length(length) == 1 && length == 0) vector("raw", 0)
	else .Call("s_c_raw", length)
}

# data holds hexadecimal words, four bytes each, least significant first.
rawData <- function(length, data)
.Internal(rawData(length, data), "S_raw_data", T, 0)
