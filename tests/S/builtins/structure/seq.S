# Sequences by ":" (integer when the start is a whole number), matching,
# duplicates, ordering and tabulating.
1.5:4
2.0:4.0
is.integer(2.0:4.0)
is.integer(1.5:4)
5:2
-1:1
match(c(3, 1, 3), c(1, 3, 3))
match(c(2, 4), c(1, 2), nomatch = 0)
duplicated(c(1, 2, 1, 1))
order(c(2, 1, 2, 1))
order(c(2, 1, 2, 1), c(4, 3, 2, 1))
order(c(2, NA, 1))
order(c(2, NA, 1), na.last = F)
sort(c(3, 1, 2))
rev(1:4)
tabulate(c(1, 3, 3), 3)
tabulate(c(2, 2, 5))
