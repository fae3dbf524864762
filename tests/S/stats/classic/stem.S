# The stem-and-leaf display: the worked samples (header, High values, depths,
# negative stems down to -0 and the zero leaf), two-digit leaves with NA
# and NaN left out and counted, and an empty sample.
x <- c(10, 11, 22, 23, 35, 38, 41, 42, 44, 47, 51, 53, 58, 60, 62, 75, 120)
stem(x)
stem(x, depth = T)
stem(c(-23, -5, 0, 3, 12, 14), head = F)
stem(c(1.5, 2.25, NA, 3.75, NaN, 2.5, 2.75, 3), twodig = T)
stem(numeric(0))
# a line with more leaves than room ends in x; values beyond both fences
stem(c(rep(5, 100), 1:3), head = F)
stem(c(-500, 1:20, 900), head = F)
