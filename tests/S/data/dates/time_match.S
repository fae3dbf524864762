# Dates and spans are ordered, matched and made unique as the moments they
# stand for, missing ones last; a data frame's rows compare their dates.
x <- timeDate(c("3/1/2000", "1/1/2000", "3/1/2000", NA))
unique(x)
order(x)
order(x, c(4, 3, 2, 1))
match(x[1], x)
duplicated(x)
x %in% x[2]
duplicated(data.frame(when = x[1:3], k = c(1, 2, 1)))
s <- timeSpan(c("1d", "2d", "1d"))
unique(s)
match(s, s[2])
