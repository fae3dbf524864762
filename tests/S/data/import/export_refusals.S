# The types of the file-type table that exportData cannot write are refused
# at once, by tag or by extension, with a message naming the type and why;
# no file is made and a file already there keeps what it held.
d <- data.frame(x = c(1.5, NA, -2.25), n = c(1:2, NA), s = c("a", NA, "c"),
	f = factor(c("lo", "hi", NA)))
d$when <- timeDate(c("1/2/2020", "3/4/2021", NA))
cat("kept\n", file = "old.syd")
cases <- list(
	epi = quote(exportData(d, "d.rec")),
	gauss = quote(exportData(d, "d.dat", type = "gauss")),
	gauss96 = quote(exportData(d, "d.dat", type = "gauss96")),
	minitab = quote(exportData(d, "d.mtw")),
	systat = quote(exportData(d, "old.syd")),
	systat.sys = quote(exportData(d, "d.sys")),
	sas6 = quote(exportData(d, "d.sd2")),
	sas6.unix = quote(exportData(d, "d.ssd01", type = "sas1")),
	sas6.dec = quote(exportData(d, "d", type = "SAS4")),
	ms.sql = quote(exportData(d, type = "MS-SQL")),
	ms.sql.file = quote(exportData(d, "d.sql")),
	block.wise = quote(openData("d.mtw", openType = "write")))
for(k in names(cases)) {
	cat(k, ": ", sep = "")
	r <- try(eval(cases[[k]]))
	if(!inherits(r, "Error")) cat("(no error)\n")
}
file.exists(c("d.rec", "d.dat", "d.mtw", "d.sys", "d.sd2", "d.ssd01", "d", "d.sql"))
readLines("old.syd")
# Rows are added only to database tables: append = T for a file is refused,
# by exportData and by openData, and the file keeps its rows.
exportData(data.frame(a = 1:3), "kept.csv", rowNames = F)
r <- try(exportData(data.frame(a = 4:5), "kept.csv", rowNames = F, append = T))
r <- try(openData("kept.csv", openType = "write", rowNames = F, append = T))
readLines("kept.csv")
# An Excel worksheet counts days from 1 January 1900: an earlier date is
# refused, naming the date and its column, rather than read back as that
# day; no workbook is made and one already there is kept.
old <- data.frame(i = 1:2)
old$when <- timeDate(c("1/1/1900", "3/1/1900"))
exportData(old, "kept.xls", rowNames = F)
early <- data.frame(i = 1:3)
early$when <- timeDate(c("1/1/2000", "12/31/1899 18:00", "7/4/1776"))
r <- try(exportData(early, "kept.xls", rowNames = F))
r <- try(exportData(early, "new.xls", rowNames = F))
file.exists("new.xls")
importData("kept.xls")
