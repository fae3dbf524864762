# Row ranges of the types whose reader takes none of its own (fixed-format
# text, Stata, SAS transport, dBASE): startRow and endRow count records
# from 1, an endRow of 1 is one row, and a filter's _rownum counts the
# records of the file.
writeLines(c("1 2", "3 4", "5 6", "7 8"), "fx.txt")
importData("fx.txt", type = "fascii", format = "%2f, %1f", startRow = 2, endRow = 3)
df <- data.frame(a = 1:4, b = c("w", "x", "y", "z"))
for(f in c("r.dta", "r.xpt", "r.dbf")) {
	exportData(df, f, rowNames = F)
	print(importData(f, startRow = 2, endRow = 3, stringsAsFactors = F))
	print(importData(f, endRow = 1, stringsAsFactors = F))
	print(importData(f, startRow = 3, filter = "_rownum == 4", stringsAsFactors = F))
}
# The rows a block-wise read announces are those of the range.
h <- openData("r.dbf", startRow = 2, endRow = 3)
getDataInfo(h)$nrows
h <- openData("r.dbf", startRow = 3)
getDataInfo(h)$nrows
closeData(h, all = T)
# No rows at all: a data frame of the named columns with no rows, from a
# header alone, from an exported empty frame, or from a start past the end.
writeLines("a,b", "header.csv")
empty <- importData("header.csv")
dim(empty)
names(empty)
# Writing no rows says so at once.
{
	options(warn = 1)
	exportData(data.frame(a = 1:3, b = c("x", "y", "z"))[0, ], "none.csv", rowNames = F)
	options(warn = 0)
}
dim(importData("none.csv"))
past <- importData("fx.txt", type = "fascii", format = "%2f, %1f", startRow = 9)
dim(past)
names(past)
# A field holding a NUL byte is cut there, with a warning naming the file,
# the row and the column.
invisible(unix("printf 'x,y\\n1,ab\\000cd\\n2,ef\\n' > nul.csv", output.to.S = F))
importData("nul.csv", stringsAsFactors = F)
