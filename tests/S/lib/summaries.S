# summary: quartiles and mean of numbers to 4 significant digits (with the
# count of missing values), counts of logical values, length, class and
# mode of anything else, a row per component of a list.
summary(1:10)
summary(c(2.5, 1, NA, 4, 100))
summary(c(T, F, T, NA))
summary(c("a", "b", "c"))
summary(list(n = 1:3, s = "x", f = sum))
summary(c(123456, 234567), digits = 3)
summary(matrix(c(1, 2, 3, 4, 10, 20), 3, dimnames = list(NULL, c("lo", "hi"))))
s <- summary(c(1, 2, 3, 4))
class(s)
as.vector(s)[4]
# format: the texts print shows, numbers in one common notation and width.
format(c(1.5, 100, 3.25))
format(c(1.5, 100, 3.25), trim = T)
format(c(1, 10, 100))
format(c(a = 1, b = 22))
format(3.14159265, digits = 3)
format(c(2, 3.5), nsmall = 2)
format(123.456, nsmall = 1)
format(c(1e-10, 1))
format(c(1.5, NA, -2))
format(c(T, F, NA))
format(7, width = 5)
format(NULL)
format(list(1, "a", 1:3))
format(matrix(c(1, 22, 333, 4444), 2))
# Character values: padded to a common width, placed by justify.
format(c("a", "bbb", NA))
format(c("a", "bbb"), justify = "right")
format(c("a", "bbbb"), justify = "centre")
format(c("a", "bbb"), justify = "none")
format("ab", width = 5)
# print: digits stands in for the option while x prints; quote = F drops
# the quotes of character values, also in named vectors and lists.
print(3.14159265, digits = 3)
print(c(1.123456789, 2), digits = 10)
1.123456789
print(c("a", "b"), quote = F)
print(c(x = "a", y = "bb"), quote = F)
print(list(a = "x", b = 1), quote = F)
m <- matrix(c("a", "b", "c", "d"), 2)
print(m, quote = F)
x <- 3.14159265
old <- options(digits = 3)
x
options(old)
x
