# The columns exportData cannot write as they are.
# Columns of different lengths: one warning per uneven column, and the
# rows of the first column written, a shorter column ending in NA.
uneven <- structure(list(a = 1:5, b = 1:7, c = 1:3), class = "data.frame",
	row.names = as.character(1:5))
{
	old <- options(warn = 1)
	exportData(uneven, "uneven.csv", rowNames = F)
	options(old)
	readLines("uneven.csv")
}
# A list column cannot be written: the message names its number and class.
listcol <- data.frame(a = 1:2)
listcol$b <- list(1, "x")
r <- try(exportData(listcol, "list.csv"))
