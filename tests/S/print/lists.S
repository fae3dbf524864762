# Lists print component by component under their tags, nested lists under
# the tags of the lists they lie in; connections name what they are.
list(1, "a")
list(a = 1:3, b = list(c = "x", 2), list(), NULL)
x <- list(first = T)
x$second <- c(2.5, NA)
x
writeLines("one line", "line.txt")
con <- file("line.txt", "r")
con
close(con)
con
textConnection("text")
list(where = con)
