# Integers written as text: the extremes, zero, negatives and NA, each text
# a separate string of its own that a later change leaves the others alone;
# and the row numbers a model frame makes for its rows.
x <- as.character(c(0, -1, 7, 10, -10, 2147483647, -2147483647, NA, 123456789))
x
nchar(x)
y <- x
substring(y[3], 1, 1) <- "9"
c(x[3], y[3], x[4])
paste(1:3, c(-4, 50, NA), sep = "/")
m <- model.frame(~ u, data = list(u = c(2.5, 3.5, 4.5)))
attr(m, "row.names")
length(unique(as.character(1:100000)))
# Runs of consecutive numbers across each carry, broken by NA and by signs.
as.character(c(8, 9, 10, 11, 98, 99, 100, 999, 1000, 9999, 10000, -2, -1, 0, 1, NA, 5, 6, 2147483646, 2147483647))
rows <- as.character(seq(length = 100000))
c(rows[c(1, 9, 10, 99, 100, 99999, 100000)], sum(nchar(rows)))
