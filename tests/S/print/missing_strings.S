# The missing string prints as <NA>, never quoted, and is as wide as those
# four characters; the texts "NA" and "<NA>" print quoted.  cat writes NA.
x <- c("a", NA, "NA", "<NA>")
x
print(x, quote = F)
c(NA, "abcdef")
as.character(c(NA, NA))
c(first = "a", second = NA)
print(c(first = "a", second = NA), quote = F)
matrix(c("a", NA, "bbbbb", NA), 2, dimnames = list(NULL, c("u", "v")))
print(matrix(c("a", NA, "bbbbb", NA), 2), quote = F)
list(a = c("p", NA))
data.frame(s = I(c("p", NA, "NA")), f = factor(c("u", NA, "v")), n = c(1, NA, 3))
factor(c("u", NA, "u"))
cat(x, "\n")
cat(as.character(NA), fill = T)
format(c("abc", NA)); format(NA); format(c(1, NA))
