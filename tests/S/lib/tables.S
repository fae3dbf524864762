# read.table: fields at white space, quoted text whole, numbers and NA
# recognised, other columns factors; a header one field short names the
# columns after the first, which gives the row names.
writeLines(c("  qty price  name", "a 1 2.5 'New York'", "", "b NA 3 \"it's\"",
	"c 3 -1e2 NY"), "shop.txt")
d <- read.table("shop.txt", header = T)
d
d$name
d$qty + 1
row.names(d)
read.table("shop.txt", header = T, as.is = T)$name

# A separator: empty fields are missing in number columns, quoted text
# keeps the separator; skip drops lines first; names given by the call.
writeLines(c("# made by hand", "1,,\"a,b\"", "2,3.5,x"), "comma.txt")
read.table("comma.txt", sep = ",", skip = 1)
read.table("comma.txt", sep = ",", skip = 1, col.names = c("p", "q", "r"), row.names = "r")
read.table("comma.txt", sep = ",", skip = 1, row.names = c("u", "v"), as.is = T)
writeLines(c("'a' 1", "'b' 2"), "quotes.txt")
read.table("quotes.txt", quote = "", as.is = T)$V1

# write.table: names and text quoted, numbers as they are; the names line
# is one field short, so read.table takes the file back whole.
write.table(d)
write.table(d, sep = ",", quote = F, row.names = F)
write.table(d, "shop2.txt")
read.table("shop2.txt", header = T)
m <- matrix(c(1.5, 2, NA, 4), 2, dimnames = list(c("r1", "r2"), c("a", "b")))
write.table(m, sep = "\t", col.names = F)
write.table(c(x = "say \"hi\"", y = "b"))
# Missing values are written as NA, unquoted, and read back as missing.
write.table(data.frame(f = factor(c("u", NA)), n = c(1, NA)), "missing.txt")
readLines("missing.txt")
is.na(read.table("missing.txt", header = T)$f)
# A long table is written a block of rows at a time: the lines at the
# joins are whole, each in its place, a factor's codes and missing values
# kept.
n <- 140000
long <- data.frame(i = 1:n, f = factor(c("a b", "c", NA)[n:1 %% 3 + 1]), x = ifelse(1:n %% 7 == 0, NA, (1:n) / 4))
write.table(long, "long.txt", sep = ",")
back <- readLines("long.txt")
length(back)
back[c(2, 65536:65538, 131073:131074, n + 1)]
all(back[-1] == paste("\"", 1:n, "\",", 1:n, ",", c("\"a b\"", "\"c\"", "NA")[n:1 %% 3 + 1], ",",
	ifelse(1:n %% 7 == 0, "NA", as.character((1:n) / 4)), sep = ""))

# A row of another length is refused, naming its line in the file (the
# skipped and blank lines counted); a header alone gives an empty table.
writeLines(c("x y", "", "  "), "empty.txt")
dim(read.table("empty.txt", header = T))
writeLines(c("# note", "x y", "1 2", "", "3"), "ragged.txt")
try(read.table("ragged.txt", skip = 1, header = T))

# Number columns are read straight from the file: each form of number, an
# infinity, NA and empty fields; a column with one text field stays text
# whole; a connection is read as a file is.
writeLines(c("a,b,c,d", "+1,1.,x,1e400", ".5,-0,2,NA", "", "3e-2,,y,-Inf",
	" 4 , 5 ,\"q r\",5e-320"), "forms.csv")
f <- read.table("forms.csv", header = T, sep = ",", as.is = T)
f
sapply(f, mode)
f$d[4] > 0 && f$d[4] < 1e-319
read.table(file("forms.csv"), sep = ",", skip = 2)$V3
read.table(textConnection(c("x y", "1 -", "2 3")), header = T, na.strings = "-")
