# Delimiter texts: two blanks stand for runs of white space, a blank before
# a character is skipped, a single blank separates each field when asked.
writeLines(c("a b  c", "1 \t2   3", "4  5\t\t6"), "runs.txt")
importData("runs.txt", delimiter = "  ")
writeLines(c("a,b", "1,2"), "commas.txt")
importData("commas.txt", delimiter = " ,")
writeLines(c("a b c", "1  3", "4 5 6"), "single.txt")
importData("single.txt", delimiter = " ", separateDelimiters = T)
importData("single.txt", delimiter = " ")
