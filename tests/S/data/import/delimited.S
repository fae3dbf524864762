# Delimited files into data frames: types guessed per column, factors with
# levels in first-seen or sorted order, quoting, missing values, row names
# (a header one name short puts the names on the data columns), delimiters,
# decimal commas and thousands separators, column and row ranges.
writeLines(c("id,name,score,when", "1,Bob,7.5,2020-01-02", "2,\"al, \"\"jr\"\"\",NA,2021-03-04 10:30:00",
	"3,Bob,-Inf,", "4,,1e3,1999-12-31"), "people.csv")
p <- importData("people.csv")
p
sapply(p, function(x) class(x)[1])
levels(p$name)
p$score
levels(importData("people.csv", sortFactorLevels = T)$name)
q <- importData("people.csv", stringsAsFactors = F)
q$name
is.na(q$name)
# A header with one name fewer than the data: row names from the first field.
writeLines(c("a b", "r1 1 2.5", "r2 3 4.5", "r3 5 NA"), "short.txt")
importData("short.txt", rowNameCol = 1)
importData("short.txt")
importData("short.txt", colNameRow = 0, startRow = 2)
# Ranges of columns and rows, from 1.
importData("people.csv", startCol = 2, endCol = 3, startRow = 2, endRow = 3)
# Other delimiters, decimal commas and thousands separators.
writeLines(c("x;y", "1,5;2.000,25", "-3;1.000.000"), "euro.txt")
importData("euro.txt", delimiter = ";", decimalPoint = ",", thousandsSeparator = ".")
writeLines(c("x\ty", "a b\t1", "c\t2"), "tabs.txt")
importData("tabs.txt", delimiter = "\t", stringsAsFactors = F)
# Two-digit years read by the century cut-off.
writeLines(c("d", "1/2/29", "12/31/30"), "years.csv")
importData("years.csv")$d
importData("years.csv", centuryCutoff = 1950)$d
# Integer literals and wrong arguments.
r <- try(importData("people.csv", startRow = "2"))
r <- try(importData("people.csv", stringsAsFactors = NA))
r <- try(importData("people.csv", endCol = 1, startCol = 2))
r <- try(importData("people.csv", keep = "id", drop = "name"))
r <- try(importData("people.csv", rowNameCol = 9))
r <- try(importData("people.csv", nosuch = 1))
# A quote that is never closed takes the rest of the file into one field:
# the rows read are what the file holds, and the user is warned where.
writeLines(c("a,b", "1,x", "2,\"open", "3,y", "4,z"), "unclosed.csv")
{
	u <- importData("unclosed.csv", stringsAsFactors = F)
	print(dim(u))
	print(u$b)
}
