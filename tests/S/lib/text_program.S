# A text-processing program of a first week: a small stock file is read
# with readLines and scan, its fields are counted, a report is made with
# paste and format and written to a file, and the results are dumped and
# sourced back.
writeLines(c("name qty price", "apple 3 1.25", "pear 10 0.4", "",
	"fig 7 2.1", "kiwi 12 0.35"), "stock.txt")
lines <- readLines("stock.txt")
length(lines)
lines <- lines[lines != ""]
lines
count.fields("stock.txt")
header <- scan("stock.txt", what = "", n = 3)
header
stock <- scan("stock.txt", what = list(name = "", qty = 0, price = 0), skip = 1)
stock$qty
value <- stock$qty * stock$price
report <- paste(format(c(header[1], stock$name)), format(c(header[2], stock$qty)),
	format(c("value", format(value, nsmall = 2)), justify = "right"))
report <- c(report, paste("total", format(sum(value), nsmall = 2)))
writeLines(report, "report.txt")
writeLines(readLines("report.txt"))
longest <- stock$name[nchar(stock$name) == max(nchar(stock$name))]
cat("longest name:", longest, "with", nchar(longest), "letters\n")
dump(c("stock", "report"), "report.S")
kept <- list(stock, report)
rm(stock, report)
source("report.S")
identical(list(stock, report), kept)
report[length(report)]
