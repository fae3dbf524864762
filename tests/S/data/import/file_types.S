# The file-type table: lookups by extension (first match wins) and by tag,
# the type tests, the list texts, and the refusals of the open.
types <- c("survey.DAT", "book.xls", "book.xlsx", "page.html", "sheet.wk1", "sheet.wb3",
	"x.sas7bdat", "x.sav", "x.dbf", "data.csv", "x.odbc", "noext")
for(f in types) print(c(f, fileTypeFromName(f)))
.Call("s_IsCSVFileType", "data.csv", "")
.Call("s_IsCSVFileType", "DATA.CSV", "ascii")
.Call("s_IsCSVFileType", "data.txt", "ascii")
.Call("s_IsCSVFileType", "data", "ascii")
.Call("s_IsReadOnlyFileType", "x.jnb", "")
.Call("s_guiIsVEXALFileType", "x.sdd", "")
.Call("s_guiIsVEXALFileType", "x", "vexal-lh")
.Call("s_IsFASCIIFileType", "x.fix", "")
f <- importFileTypes("filterformat")
length(f)
f[1]
f[length(f)]
importFileTypes("description extension subcommand defaultext")[5]
length(importFileTypes("description", exportList = T))
# The own dump format, a read-only type, unknown types and extensions.
r <- try(importData("x.sdd"))
r <- try(exportData(data.frame(a = 1:2), "out.jnb"))
r <- try(importData("x.qqq"))
r <- try(importData("x.csv", type = "nosuch"))
r <- try(exportData(data.frame(a = 1:2), "x.csv", type = "nosuch"))
# A type this build has no back-end for fails in the open with its tag.
r <- try(importData("x.mtw"))
r <- try(exportData(data.frame(a = 1:2), "x.mdb"))
r <- try(importData("does-not-exist.csv"))
r <- try(importData(paste(rep("a", 300), collapse = "")))
