# The entry points under their own names: an export opened by
# OpenDataForWrite (the decimal point "." and no thousands separator), the
# handle's column classes, and the session-environment switches.
h <- .Call("OpenDataForWrite", "plain.csv", "", "", "", ",", T, F, NULL, "", "", "", "", 0,
	F, "", "", "", "", "", "", "", 0)
h$openType
.Call("WriteNextDataRows", h, list(x = c(1.5, 2.25), s = c("a", "b")), as.integer(c(1, 2)), NULL)
getDataInfo(h)$class
closeData(h)
readLines("plain.csv")
# A reading handle given to the writer is refused by name.
writeLines(c("a,b", "1,x", "2,y"), "two.csv")
r <- openData("two.csv", rowsToRead = 1)
getDataInfo(r)$class
w <- try(.Call("WriteNextDataRows", r, list(1), as.integer(1), NULL))
closeData(r)
# A closed handle is not an error for the readers, and closes nothing.
closeData(r)
length(.Call("ReadNextDataRows", r))
openDBConnection()
closeDBConnection()
closeStatTransfer()
length(getDataConnections())
# The format items must match the columns written, the row names included.
df <- data.frame(n = c(1.5, 2), s = c("a", "b"))
r <- try(exportData(df, "mis.fix", format = "%6.1f", rowNames = F, colNames = F))
exportData(df, "two.fix", format = "%6.1f %3s", rowNames = F, colNames = F)
readLines("two.fix")
# A file name without an extension needs a type.
writeLines(c("a b", "1 2"), "plain")
r <- try(importData("plain"))
importData("plain", type = "ascii")
# A Paradox table takes the legal form of an illegal base name; a blank is legal.
{
	options(warn = 1)
	exportData(data.frame(x = 1:2), "my.data.db", rowNames = F)
	exportData(data.frame(x = 1:2), "my data.db", rowNames = F)
	options(warn = 0)
}
file.exists(c("my_data.db", "my data.db", "my.data.db"))
# Dates read from a file take the output format of time.out.format.
writeLines(c("d", "2001-02-03", "2002-03-04"), "d.csv")
importData("d.csv")$d@format
options(time.out.format = "%d.%m.%Y")
x <- importData("d.csv")
x$d@format
x
