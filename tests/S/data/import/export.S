# Writing data frames: delimited files read back, quoting and delimiters,
# row and column names, keep and drop, fixed-format files with format
# items, HTML tables, block-wise writing through a handle.
df <- data.frame(n = c(1.5, NA, -2.25), i = c(1, 2, 3), s = c("a", "b \"q\"", "c,d"),
	row.names = c("r1", "r2", "r3"))
df$f <- factor(c("lo", "hi", "lo"))
df$l <- c(T, F, NA)
df$s <- as.character(df$s)
df$d <- timeDate(c("01/02/2020", "03/04/2021 10:30:00", "12/31/1999"))
exportData(df, "out.csv")
readLines("out.csv")
back <- importData("out.csv", rowNameCol = 1, stringsAsFactors = F)
back
all(back$n == df$n, na.rm = T)
all(back$d@.Data[[1]] == df$d@.Data[[1]])
exportData(df, "plain.txt", rowNames = F, colNames = F, quote = F, delimiter = "\t", drop = c("f", "d"))
readLines("plain.txt")
exportData(df, "keep.csv", keep = c("s", "n"), rowNames = F)
readLines("keep.csv")
# Fixed format: the format items give each column its width and decimals.
exportData(df[, c("n", "i", "s")], "out.fix", format = "%8.3f %3d %8s", rowNames = F, colNames = F)
readLines("out.fix")
importData("out.fix", format = "%8.3f, %3d, %8s", colNames = "n i s", stringsAsFactors = F)
importData("out.fix", format = "%8f *3 %8s", colNames = "*skip x y")
writeLines(c("  12  ab", "xyz", "   7  cd", "uvw"), "two.fix")
importData("two.fix", format = "%4d %4s / %3s", stringsAsFactors = F)
# Without format items a fixed-format file is read as whitespace-delimited text.
importData("two.fix", stringsAsFactors = F)
exportData(df[, 1:3], "t.html")
readLines("t.html")
# Block-wise writing.
h <- openData("blocks.csv", openType = "write", rowNames = F)
writeNextDataRows(h, data.frame(a = 1:3, b = c("x", "y", "z")))
writeNextDataRows(h, data.frame(a = 4:5, b = c("u", "v")))
getDataInfo(h)$nrows
closeData(h)
importData("blocks.csv")
r <- try(exportData(df, "x.csv", nosuch = 2))
r <- try(exportData(df, "x.csv", quote = "yes"))
r <- try(exportData(df, "x.csv", time.out.format = 3))
# A row whose values are all missing is not an empty line (which reading
# passes over): a one-column file keeps every row.
one <- data.frame(x = c(Inf, NA, NaN, 0.5))
one$s <- c("a", NA, NA, "")
exportData(one[, "x", drop = F], "one.csv", rowNames = F)
readLines("one.csv")
importData("one.csv")
exportData(one[, "s", drop = F], "one.txt", type = "ASCII", rowNames = F)
dim(importData("one.txt", type = "ASCII"))
# A .csv file of one column is split at commas only, so that times and
# texts with blanks come back whole.
one$when <- timeDate(c("1/1/2000 12:30", NA, "2/29/2024", "12/31/1999 23:59:59"))
exportData(one[, "when", drop = F], "when.csv", rowNames = F)
back <- importData("when.csv")
names(back)
all(back$when == one$when, na.rm = T)
# In a .txt file of one column, which is read as cut at blanks, a time is
# quoted.
exportData(one[, "when", drop = F], "when.txt", rowNames = F)
readLines("when.txt")
all(importData("when.txt")$when == one$when, na.rm = T)
writeLines(c("city", "New York", "Rio de Janeiro"), "cities.csv")
importData("cities.csv", stringsAsFactors = F)
# Column names cannot be written to a fixed-format file (a warning), and a
# value wider than its field is refused rather than cut.
{
	r <- try(exportData(df[, c("n", "s")], "bad.fix", format = "%3.1f %2s", rowNames = F))
	exportData(df[, c("n", "s")], "ok.fix", format = "%6.1f %8s", rowNames = F)
	print(readLines("ok.fix"))
}
