# A row not as wide as the widest is named by its line in the file, blank
# and skipped lines counted: the first row as well as a later one.
writeLines(c("", "1 2 3", "", "4 5", "  ", "6 7 8 9"), "wide.txt")
try(read.table("wide.txt"))
try(read.table("wide.txt", skip = 1))
writeLines(c("a b c", "", "1 2", "3 4 5", "6 7 8"), "short.txt")
try(read.table("short.txt", header = T))
