# What a user is told when an import or export cannot be carried out: the
# call they made (importData, exportData, openData ...) and what is wrong
# with the file or argument; never a helper's name, a library routine or
# an errno.  Damaged files are refused with the part that is damaged.
cat("a,b\n1,2\n3,4\n", file = "ok.csv")
cat("not a dBASE table", file = "bad.dbf")
cat("not a workbook at all", file = "bad.xls")
cat("MATLAB 5.0 MAT-file, but cut short", file = "bad.mat")
d <- data.frame(a = 1:2, b = c("x", "y"))
mine <- function(file) importData(file)
cases <- list(
	missing.file = quote(importData("missing.csv")),
	through.a.function = quote(mine("missing.csv")),
	not.sas = quote(importData("ok.csv", type = "SAS")),
	not.spss = quote(importData("ok.csv", type = "SPSS")),
	not.stata = quote(importData("ok.csv", type = "STATA")),
	dbase.header = quote(importData("bad.dbf")),
	excel.header = quote(importData("bad.xls")),
	matlab.header = quote(importData("bad.mat")),
	file.not.text = quote(importData(3)),
	keep.and.drop = quote(importData("ok.csv", keep = "a", drop = "b")),
	columns.reversed = quote(importData("ok.csv", startCol = 2, endCol = 1)),
	unknown.type = quote(importData("ok.csv", type = "nosuch")),
	rows.to.read = quote(openData("ok.csv", rowsToRead = 0)),
	export.directory = quote(exportData(d, "no-such-directory/x.csv")),
	export.extension = quote(exportData(d, "x.qqq")),
	export.quote = quote(exportData(d, "x.csv", quote = NA)),
	export.unknown.argument = quote(exportData(d, "x.csv", nosuch = 1)),
	export.column = quote(exportData(data.frame(a = 1:2, f = I(list(1, 2))), "x.csv")))
for(k in names(cases)) {
	cat(k, ": ", sep = "")
	r <- try(eval(cases[[k]]))
	if(!inherits(r, "Error")) cat("(no error)\n")
}
